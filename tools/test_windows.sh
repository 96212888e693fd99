#!/usr/bin/env bash
# Builds the Windows programs and their zip, then, under wine, runs the
# end-to-end suite against the programs as unpacked from the zip (same
# fixtures and expectations as on Linux), tries the zip's quorix-publish.exe
# on the samples, and runs the zip's BBS loop (runbbs.cmd) with it.
# Needs: g++-mingw-w64-x86-64, wine64 and mandoc (Debian packages).
set -euo pipefail

# The README's pictures and the documents it links to, as installed below
# `$1`: every docs/*.png and docs/*.md but the developers' performance.md.
readme_documents() {
  (cd docs && ls -- *.png *.md) | grep -vx performance.md | LC_ALL=C sort | sed "s|^|$1|"
}
cd "$(dirname "$0")/.."
source_dir=$PWD

cmake --workflow --preset windows
cmake --preset dev >/dev/null
cmake --build --preset dev --target end_to_end_test publish_program_test settled_publishing_test

unpacked=$PWD/build/windows/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$source_dir"/build/windows/quorix-*-win64.zip)
# One folder, QUORIX, as the examples assume it at C:\QUORIX.
test "$(cd "$unpacked" && echo *)" = QUORIX
zip_folder=$unpacked/QUORIX
# What an operator needs, and nothing for developers.
expected="CALTRIX.exe
CALTRIX.html
LICENSE
README.md
ROSTRIX.exe
ROSTRIX.html
docs
$(readme_documents docs/)
maximus-events.txt
quorix-publish.exe
quorix-publish.html
runbbs.cmd
task-scheduler.txt"
found=$(cd "$zip_folder" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
if [ "$found" != "$expected" ]; then
  echo "the zip holds other files:" >&2
  diff <(echo "$expected") <(echo "$found") >&2
  exit 1
fi
# cmd.exe wants its CR LF line ends.
cmp examples/runbbs.cmd "$zip_folder/runbbs.cmd"
# The manual pages as written by the build: no @VARIABLE@ left.
if grep -E '@[A-Z_]+@' "$zip_folder"/*.html; then
  echo "a manual page of the zip kept a @VARIABLE@" >&2
  exit 1
fi

export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all
# Wine reads the Unix arguments in the locale's code set: UTF-8, so a path in
# any alphabet reaches the programs whole.
export LC_ALL=C.UTF-8
export PROGRAM_RUNNER=/usr/lib/wine/wine64
export ROSTRIX_PROGRAM="$zip_folder/ROSTRIX.exe"
export CALTRIX_PROGRAM="$zip_folder/CALTRIX.exe"
export PUBLISH_PROGRAM="$zip_folder/quorix-publish.exe"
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
scratch=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
build/dev/tests/end_to_end/end_to_end_test --gtest_brief=1
build/dev/publish/publish_program_test --gtest_brief=1
build/dev/publish/settled_publishing_test --gtest_brief=1

echo "== quorix-publish.exe from the zip"
# The drive Z: of a wine prefix is /.
windows_path() { printf 'Z:%s' "$1" | sed 's|/|\\|g'; }
web=$scratch/web
mkdir "$web"
user_file=$(windows_path "$source_dir/sample_data/user.bbs")
callers_log=$(windows_path "$source_dir/sample_data/callers.bbs")
missing=$(windows_path "$scratch/missing.bbs")
# publish [--utf8] USER_FILE: the samples' callers log, into $web.
publish() {
  status=0
  "$PROGRAM_RUNNER" "$zip_folder/quorix-publish.exe" "$@" "$callers_log" "$(windows_path "$web")" \
    >"$scratch/out" 2>"$scratch/err" || status=$?
}
only_the_pages() {
  test "$(cd "$web" && find . -mindepth 1 | LC_ALL=C sort)" = "$(printf '%s\n' ./callers.htm ./index.htm ./user.htm)"
}
# A good night: silent, status 0, the three pages and nothing else in the folder;
# with --utf8 the charset first in the head.
publish --utf8 "$user_file"
if [ "$status" -ne 0 ] || [ -s "$scratch/out" ] || [ -s "$scratch/err" ]; then
  echo "quorix-publish.exe: status $status; said $(cat "$scratch/out" "$scratch/err")" >&2
  exit 1
fi
only_the_pages
grep -q 'User Listing' "$web/user.htm"
grep -q 'Callers Log' "$web/callers.htm"
test "$(head -n 4 "$web/user.htm" | tr -d '\r')" = "$(printf '%s\n' '<!DOCTYPE html>' \
  '<html lang="en">' '<head>' '<meta charset="utf-8">')"
# A missing user file: status 1, said on standard error with its name,
# yesterday's user.htm kept.
printf 'yesterday' >"$web/user.htm"
publish "$missing"
if [ "$status" -ne 1 ] || [ -s "$scratch/out" ] || ! grep -qF "$missing" "$scratch/err"; then
  echo "quorix-publish.exe, user file missing: status $status; said $(cat "$scratch/out" "$scratch/err")" >&2
  exit 1
fi
test "$(cat "$web/user.htm")" = yesterday
only_the_pages
echo "quorix-publish.exe: quiet when well, status 1 and yesterday's page when not"

echo "== the BBS loop (runbbs.cmd) with the zip's quorix-publish.exe"
tests/examples/test_runbbs_cmd.sh "$zip_folder/quorix-publish.exe"
