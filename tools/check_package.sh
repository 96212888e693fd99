#!/usr/bin/env bash
# Checks what an operator installs: the manual pages pass mandoc's lint and
# render without groff warnings; `cmake --install` honours the prefix and
# DESTDIR, puts exactly the operator's files there, and the README's removal
# steps leave nothing behind; the .deb passes lintian (pedantic, failing on
# any warning or error), installs, the programs run from PATH on the bundled
# samples, `man` finds the pages, and a purge leaves nothing behind; the
# crontab example's line runs under cron's bare environment, silently.
# Usage, as root (it installs into the system and removes again):
#   tools/check_package.sh   (after: cmake --workflow --preset package)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
source_dir=$PWD
build=build/release
manual_pages=(user_listing/ROSTRIX.1 callers_log/CALTRIX.1 publish/quorix-publish.1)
if [ "$(id -u)" -ne 0 ]; then
  echo "check_package.sh installs into the system: run it as root" >&2
  exit 1
fi
scratch=$(mktemp -d)
# What is still to undo when the script stops early.
deb_installed=false
installed_in_usr_local=false
made_usr_local_bin=false
cleanup() {
  if [ "$deb_installed" = true ]; then dpkg --purge quorix >/dev/null 2>&1 || true; fi
  if [ "$installed_in_usr_local" = true ]; then remove_as_the_readme_says /usr/local || true; fi
  if [ "$made_usr_local_bin" = true ]; then rmdir /usr/local/bin || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# What an install puts below its prefix.
installed_files="bin/CALTRIX
bin/ROSTRIX
bin/quorix-publish
share/doc/quorix/README.md
share/doc/quorix/changelog.gz
share/doc/quorix/copyright
share/doc/quorix/docs/callers_log.png
share/doc/quorix/docs/user_listing.png
share/doc/quorix/examples/crontab
share/doc/quorix/examples/maximus-events.txt
share/doc/quorix/examples/quorix-nightly.service
share/doc/quorix/examples/quorix-nightly.timer
share/doc/quorix/examples/run-bbs.sh
share/doc/quorix/examples/runbbs.cmd
share/doc/quorix/examples/task-scheduler.txt
share/man/man1/CALTRIX.1.gz
share/man/man1/ROSTRIX.1.gz
share/man/man1/quorix-publish.1.gz"

# The README's removal of a `cmake --install` into PREFIX.
remove_as_the_readme_says() {
  xargs rm -f <"$build/install_manifest.txt"
  rmdir --ignore-fail-on-non-empty "$1/share/doc/quorix/docs" "$1/share/doc/quorix/examples" \
    "$1/share/doc/quorix" "$1/share/doc" "$1/share/man/man1"
}

listing() { (cd "$1" && find . -mindepth 1 | sort); }

# Those of the paths given that exist.
# Fails, showing the difference, unless the listing `now` is `before`.
same_as_before() {
  local what=$1 before=$2 now=$3
  if [ "$now" != "$before" ]; then
    echo "$what" >&2
    diff <(echo "$before") <(echo "$now") >&2
    exit 1
  fi
}

present() {
  local path
  for path in "$@"; do
    if [ -e "$path" ]; then echo "$path"; fi
  done
}

echo "== manual pages"
mandoc -Tlint -W warning,stop "${manual_pages[@]}"
for page in "${manual_pages[@]}"; do
  warnings=$(groff -ww -mandoc -Tutf8 -z "$page" 2>&1)
  warnings+=$(LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings" >&2
    exit 1
  fi
done

echo "== cmake --install with a prefix and DESTDIR"
DESTDIR="$scratch/stage" cmake --install "$build" --prefix /opt/quorix >/dev/null
found=$(cd "$scratch/stage" && find . ! -type d | sed 's|^\./opt/quorix/||' | sort)
if [ "$found" != "$installed_files" ]; then
  echo "cmake --install put other files:" >&2
  diff <(echo "$installed_files") <(echo "$found") >&2
  exit 1
fi
executables=$(cd "$scratch/stage/opt/quorix" && find . -type f -perm -u+x | sort)
test "$executables" = "$(printf '%s\n' ./bin/CALTRIX ./bin/ROSTRIX ./bin/quorix-publish \
  ./share/doc/quorix/examples/run-bbs.sh)"

echo "== cmake --install, then the README's removal steps"
# The prefix as Debian's base-files makes /usr/local.
prefix=$scratch/prefix
mkdir -p "$prefix"/{bin,etc,games,include,lib,sbin,share/man,src}
before=$(listing "$prefix")
cmake --install "$build" --prefix "$prefix" >/dev/null
remove_as_the_readme_says "$prefix"
same_as_before "left behind in the prefix:" "$before" "$(listing "$prefix")"

echo "== the Debian package"
deb=$(ls "$build"/quorix_*_"$(dpkg --print-architecture)".deb)
lintian --fail-on error,warning -EvIL +pedantic "$deb"
# The lintian overrides go in the .deb alone.
dpkg-deb -c "$deb" | grep ' \./usr/share/lintian/overrides/quorix$' >/dev/null
if tar -tzf "$build"/quorix-*.tar.gz | grep lintian; then
  echo "the .tar.gz holds lintian overrides" >&2
  exit 1
fi
# After the purge, exactly the package's paths that were there before it
# (/usr/bin, ...) are there.
mapfile -t package_paths < <(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\.||; s|/$||' | grep .)
before=$(present "${package_paths[@]}")
dpkg -i "$deb" >/dev/null
deb_installed=true
test "$(command -v ROSTRIX)" = /usr/bin/ROSTRIX
test "$(command -v CALTRIX)" = /usr/bin/CALTRIX
test "$(command -v quorix-publish)" = /usr/bin/quorix-publish
test "$(quorix-publish --version)" = "quorix-publish (QUORIX) 1.0.0"
(cd "$scratch" && ROSTRIX "$source_dir/sample_data/user.bbs" user.htm >/dev/null)
(cd "$scratch" && CALTRIX "$source_dir/sample_data/callers.bbs" callers.htm | grep -q '^Done')
grep -q 'User Listing' "$scratch/user.htm"
grep -q 'Callers Log' "$scratch/callers.htm"
mkdir "$scratch/web"
output=$(quorix-publish "$source_dir/sample_data/user.bbs" "$source_dir/sample_data/callers.bbs" \
  "$scratch/web" 2>&1)
test -z "$output"
test "$(listing "$scratch/web")" = "$(printf '%s\n' ./callers.htm ./user.htm)"
for page in ROSTRIX CALTRIX quorix-publish; do
  test "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz"
done
test -x /usr/share/doc/quorix/examples/run-bbs.sh
dpkg --purge quorix >/dev/null
deb_installed=false
same_as_before "purging quorix did not put back what was there:" "$before" "$(present "${package_paths[@]}")"
if dpkg-query -W quorix >/dev/null 2>&1; then
  echo "dpkg still knows quorix after the purge" >&2
  exit 1
fi
echo "package: installs, runs, purges to nothing"

echo "== the crontab example under cron's environment"
# Its line as cron runs it: /bin/sh -c with PATH=/usr/bin:/bin and little
# else, here with the BBS and the web folder moved to $scratch.
line=$(grep -v '^#' examples/crontab | grep .)
if [[ "$line" == *%* ]]; then
  echo "the crontab line has a %, which cron turns into a new line" >&2
  exit 1
fi
command=$(sed -E 's/^([^ ]+ +){5}//; s|/srv/bbs/|'"$scratch"'/bbs/|g; s|/var/www/html/bbs|'"$scratch"'/www|' \
  <<<"$line")
mkdir "$scratch/bbs" "$scratch/www"
cp sample_data/user.bbs sample_data/callers.bbs "$scratch/bbs/"
# At /usr/local as the example expects it, removed again as the README says;
# then the install's paths that were there before, and only they, are there.
if [ ! -d /usr/local/bin ]; then
  mkdir /usr/local/bin
  made_usr_local_bin=true
fi
mapfile -t usr_local_paths < <(
  while read -r file; do
    while [ "$file" != . ]; do
      echo "/usr/local/$file"
      file=$(dirname "$file")
    done
  done <<<"$installed_files" | sort -u
)
before=$(present "${usr_local_paths[@]}")
installed_in_usr_local=true
cmake --install "$build" --prefix /usr/local >/dev/null
status=0
output=$(env -i PATH=/usr/bin:/bin /bin/sh -c "$command" 2>&1) || status=$?
if [ "$status" -ne 0 ] || [ -n "$output" ]; then
  echo "the crontab line ended with $status and said: $output" >&2
  exit 1
fi
test "$(listing "$scratch/www")" = "$(printf '%s\n' ./callers.htm ./user.htm)"
grep -q 'User Listing' "$scratch/www/user.htm"
grep -q 'Callers Log' "$scratch/www/callers.htm"
# --utf8: the charset first in the head.
test "$(head -n 4 "$scratch/www/user.htm" | tr -d '\r')" = "$(printf '%s\n' '<html>' '' '<head>' \
  '<meta http-equiv="Content-Type" content="text/html; charset=utf-8">')"
remove_as_the_readme_says /usr/local
installed_in_usr_local=false
same_as_before "/usr/local after the README's removal steps:" "$before" "$(present "${usr_local_paths[@]}")"
echo "crontab line: silent and both pages published under cron's environment"
