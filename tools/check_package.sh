#!/usr/bin/env bash
# Checks what an operator installs: the manual pages pass mandoc's lint and
# render without groff warnings; `cmake --install` honours the prefix and
# DESTDIR; the .deb passes lintian (pedantic, failing on any warning or
# error), installs, both programs run from PATH on the bundled samples, `man`
# finds both pages, and the package removes cleanly.
# Usage: tools/check_package.sh   (after: cmake --workflow --preset package)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=build/release
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== manual pages"
mandoc -Tlint -W warning,stop user_listing/ROSTRIX.1 callers_log/CALTRIX.1
for page in user_listing/ROSTRIX.1 callers_log/CALTRIX.1; do
  warnings=$(groff -ww -mandoc -Tutf8 -z "$page" 2>&1)
  warnings+=$(LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings" >&2
    exit 1
  fi
done

echo "== cmake --install with a prefix and DESTDIR"
DESTDIR="$scratch/stage" cmake --install "$build" --prefix /opt/quorix >/dev/null
for file in bin/ROSTRIX bin/CALTRIX share/man/man1/ROSTRIX.1.gz share/man/man1/CALTRIX.1.gz \
  share/doc/quorix/README.md share/doc/quorix/copyright share/doc/quorix/changelog.gz \
  share/doc/quorix/docs/user_listing.png share/doc/quorix/docs/callers_log.png \
  share/doc/quorix/examples/quorix-nightly.sh share/doc/quorix/examples/quorix-nightly.cmd; do
  test -f "$scratch/stage/opt/quorix/$file" || { echo "missing: $file" >&2; exit 1; }
done

echo "== the Debian package"
deb=$(ls "$build"/quorix_*_"$(dpkg --print-architecture)".deb)
lintian --fail-on error,warning -EvIL +pedantic "$deb"
dpkg -i "$deb"
trap 'dpkg -r quorix >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
test "$(command -v ROSTRIX)" = /usr/bin/ROSTRIX
test "$(command -v CALTRIX)" = /usr/bin/CALTRIX
(cd "$scratch" && ROSTRIX "$source_dir/sample_data/user.bbs" user.htm >/dev/null)
(cd "$scratch" && CALTRIX "$source_dir/sample_data/callers.bbs" callers.htm | grep -q '^Done')
grep -q 'User Listing' "$scratch/user.htm"
grep -q 'Callers Log' "$scratch/callers.htm"
man -w ROSTRIX
man -w CALTRIX
dpkg -r quorix
if command -v ROSTRIX >/dev/null; then
  echo "ROSTRIX still installed after removal" >&2
  exit 1
fi
echo "package: installs, runs, removes"
