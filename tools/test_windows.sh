#!/usr/bin/env bash
# Builds the Windows programs and their zip, then, under wine, runs the
# end-to-end suite against the programs as unpacked from the zip (same
# fixtures and expectations as on Linux) and tries the zip's nightly .cmd.
# Needs: g++-mingw-w64-x86-64, wine64 and mandoc (Debian packages).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

cmake --workflow --preset windows
cmake --preset dev >/dev/null
cmake --build --preset dev --target end_to_end_test

unpacked=$PWD/build/windows/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$source_dir"/build/windows/quorix-*-win64.zip)
zip_folder=$(echo "$unpacked"/quorix-*-win64)
for file in ROSTRIX.exe CALTRIX.exe quorix-nightly.cmd README.md LICENSE ROSTRIX.html \
  CALTRIX.html docs/user_listing.png; do
  test -f "$zip_folder/$file" || { echo "zip lacks $file" >&2; exit 1; }
done

export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all
export PROGRAM_RUNNER=/usr/lib/wine/wine64
export ROSTRIX_PROGRAM="$zip_folder/ROSTRIX.exe"
export CALTRIX_PROGRAM="$zip_folder/CALTRIX.exe"
wineserver=/usr/lib/wine/wineserver64
# The first start makes the wine prefix; do it before the timed cases, and
# wait until wine's own start-up work there has ended.
"$PROGRAM_RUNNER" "$ROSTRIX_PROGRAM" >/dev/null 2>&1 || true
"$wineserver" -w
# Keep one wineserver up for the whole run. Left to itself it begins to shut
# wine down shortly after each program ends, and a program started in that
# moment can lose its connection ("wine client error: recvmsg: Connection
# reset by peer") and end with status 1 before it runs.
"$wineserver" -p </dev/null >/dev/null
web=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$web"' EXIT
build/dev/tests/end_to_end/end_to_end_test --gtest_brief=1

echo "== the nightly .cmd from the zip"
nightly() { "$PROGRAM_RUNNER" cmd /c "$zip_folder/quorix-nightly.cmd" "$@"; }
# A good night: silent, errorlevel 0, both pages published, nothing left.
output=$(nightly sample_data/user.bbs sample_data/callers.bbs "$web")
test -z "$output" || { echo "nightly .cmd said: $output" >&2; exit 1; }
grep -q 'User Listing' "$web/user.htm"
grep -q 'Callers Log' "$web/callers.htm"
test "$(find "$web" -mindepth 1 | wc -l)" -eq 2
# A missing user file: said, errorlevel 1, yesterday's page kept.
printf 'yesterday' >"$web/user.htm"
status=0
output=$(nightly "$web/missing.bbs" sample_data/callers.bbs "$web") || status=$?
test "$status" -eq 1 || { echo "nightly .cmd ended with $status" >&2; exit 1; }
grep -q "Can't open user file" <<<"$output"
test "$(cat "$web/user.htm")" = yesterday
test "$(find "$web" -mindepth 1 | wc -l)" -eq 2
echo "nightly .cmd: quiet when well, errorlevel 1 and yesterday's page when not"
