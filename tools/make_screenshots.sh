#!/usr/bin/env bash
# Remakes the README's pictures, shot in headless Chromium: the bundled
# samples' site as quorix-publish publishes it by default, on a phone (360
# pixels wide) and on a desktop (1280), with an example address of the
# board; and the classic listings, as ROSTRIX and CALTRIX make them.
# Usage: tools/make_screenshots.sh   (after: cmake --workflow --preset samples)
set -euo pipefail
cd "$(dirname "$0")/.."
classic=build/release/sample_pages
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/web" "$scratch/profile"
build/release/publish/quorix-publish --board "The Sample Board" \
  --address telnet://bbs.example.org:2323 --address ssh://bbs@bbs.example.org \
  sample_data/user.bbs sample_data/callers.bbs "$scratch/web"

shoot() {  # page, picture, window size
  chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$scratch/profile" --hide-scrollbars \
    --window-size="$3" --screenshot="$PWD/$2" "file://$1" 2>/dev/null
}

shoot "$scratch/web/index.htm" docs/site_front_page_phone.png 360,1500
shoot "$scratch/web/user.htm" docs/site_user_listing_phone.png 360,1500
shoot "$scratch/web/callers.htm" docs/site_callers_log_phone.png 360,1500
shoot "$scratch/web/user.htm" docs/site_user_listing_desktop.png 1280,900
shoot "$scratch/web/index.htm" docs/site_front_page_desktop.png 1280,1300
shoot "$PWD/$classic/user.htm" docs/user_listing.png 1100,1130
shoot "$PWD/$classic/callers.htm" docs/callers_log.png 760,1130
ls -l docs/*.png
