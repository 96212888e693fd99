#!/usr/bin/env bash
# Remakes docs/user_listing.png, docs/callers_log.png and docs/front_page.png:
# the bundled samples' pages as quorix-publish publishes them by default
# (UTF-8, saying so), shot in headless Chromium; the front page in a window
# as narrow as a phone's, 360 pixels.
# Usage: tools/make_screenshots.sh   (after: cmake --workflow --preset samples)
set -euo pipefail
cd "$(dirname "$0")/.."
pages=build/release/sample_pages/web
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT

shoot() {  # page, picture, window size
  chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$profile" --hide-scrollbars \
    --window-size="$3" --screenshot="$PWD/$2" "file://$PWD/$1" 2>/dev/null
}

shoot "$pages/user.htm" docs/user_listing.png 1100,1130
shoot "$pages/callers.htm" docs/callers_log.png 760,1130
shoot "$pages/index.htm" docs/front_page.png 360,1400
ls -l docs/*.png
