#!/usr/bin/env bash
# Checks what `cmake --install` gives an operator: the README's Quick start
# in a fresh copy of the project, then `cmake --install` of that build; the
# manual pages as installed pass mandoc's lint and render without groff
# warnings; the install honours the prefix and DESTDIR, puts exactly the
# operator's files there, with examples and a manual page that name the
# prefix's quorix-publish, and the README's removal steps leave nothing
# behind; the README's try of the installed samples publishes both pages;
# the crontab example's line, installed in /usr/local, runs under cron's
# bare environment, silently. (The Debian package has
# tools/check_debian_package.sh.)
# Usage, as root (it installs into /usr/local and removes again):
#   tools/check_package.sh
set -euo pipefail

# The README's pictures and the documents it links to, as installed below
# `$1`: every docs/*.png and docs/*.md but the developers' performance.md.
readme_documents() {
  (cd docs && ls -- *.png *.md) | grep -vx performance.md | LC_ALL=C sort | sed "s|^|$1|"
}
export LC_ALL=C
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "check_package.sh installs into the system: run it as root" >&2
  exit 1
fi
scratch=$(mktemp -d)
# What is still to undo when the script stops early.
installed_in_usr_local=false
made_usr_local_bin=false
cleanup() {
  if [ "$installed_in_usr_local" = true ]; then remove_as_the_readme_says /usr/local || true; fi
  if [ "$made_usr_local_bin" = true ]; then rmdir /usr/local/bin || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

echo "== the README's Quick start in a fresh copy, then cmake --install"
# The project's files as a fresh clone has them, and nothing built: the
# install must find all it needs in what the Quick start built.
mkdir "$scratch/project"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - |
  tar -xf - -C "$scratch/project"
if ! (cd "$scratch/project" && cmake --workflow --preset samples) >"$scratch/quick-start.log" 2>&1
then
  tail -n 50 "$scratch/quick-start.log" >&2
  echo "the Quick start failed" >&2
  exit 1
fi
build=$scratch/project/build/release

# What an install puts below its prefix.
installed_files="bin/CALTRIX
bin/ROSTRIX
bin/quorix-publish
share/doc/quorix/README.md
share/doc/quorix/changelog.gz
share/doc/quorix/copyright
$(readme_documents share/doc/quorix/docs/)
share/doc/quorix/examples/crontab
share/doc/quorix/examples/maximus-events.txt
share/doc/quorix/examples/quorix-nightly.service
share/doc/quorix/examples/quorix-nightly.timer
share/doc/quorix/examples/quorix-publish.path
share/doc/quorix/examples/quorix-publish.service
share/doc/quorix/examples/quorix-publish.timer
share/doc/quorix/examples/run-bbs.sh
share/doc/quorix/examples/runbbs.cmd
share/doc/quorix/examples/sample_data/callers.bbs
share/doc/quorix/examples/sample_data/unix-user.bbs
share/doc/quorix/examples/sample_data/user.bbs
share/doc/quorix/examples/task-scheduler.txt
share/man/man1/CALTRIX.1.gz
share/man/man1/ROSTRIX.1.gz
share/man/man1/quorix-publish.1.gz"

# The README's removal of a `cmake --install` into PREFIX.
remove_as_the_readme_says() {
  xargs rm -f <"$build/install_manifest.txt"
  rmdir --ignore-fail-on-non-empty "$1/share/doc/quorix/docs" \
    "$1/share/doc/quorix/examples/sample_data" "$1/share/doc/quorix/examples" \
    "$1/share/doc/quorix" "$1/share/doc" "$1/share/man/man1"
}

listing() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }

# Fails, showing the difference, unless the listing `now` is `before`.
same_as_before() {
  local what=$1 before=$2 now=$3
  if [ "$now" != "$before" ]; then
    echo "$what" >&2
    diff <(echo "$before") <(echo "$now") >&2
    exit 1
  fi
}

# Those of the paths given that exist.
present() {
  local path
  for path in "$@"; do
    if [ -e "$path" ]; then echo "$path"; fi
  done
}

# manual_page_names PAGE PROGRAM: fails unless the installed manual page
# PAGE, as man shows it, runs quorix-publish as PROGRAM in its examples'
# crontab line and BBS loop, and holds no @VARIABLE@ left from the build.
manual_page_names() {
  local shown
  shown=$(MANWIDTH=200 man -l "$1" 2>/dev/null)
  if ! grep -qF "15 3 * * * $2 --utf8 --calls 1000 " <<<"$shown" ||
    ! grep -qF "20) $2 --utf8 --calls 1000 " <<<"$shown" || grep -E '@[A-Z_]+@' <<<"$shown"; then
    echo "$1 does not run $2 in its examples:" >&2
    grep -F 'quorix-publish --utf8' <<<"$shown" >&2
    exit 1
  fi
}

echo "== cmake --install with a prefix and DESTDIR"
DESTDIR="$scratch/stage" cmake --install "$build" --prefix /opt/quorix >/dev/null
found=$(cd "$scratch/stage" && find . ! -type d | sed 's|^\./opt/quorix/||' | sort)
if [ "$found" != "$installed_files" ]; then
  echo "cmake --install put other files:" >&2
  diff <(echo "$installed_files") <(echo "$found") >&2
  exit 1
fi
# The samples are the bundled ones, byte for byte.
for sample in user unix-user callers; do
  cmp "sample_data/$sample.bbs" \
    "$scratch/stage/opt/quorix/share/doc/quorix/examples/sample_data/$sample.bbs"
done

echo "== the manual pages as installed"
mkdir "$scratch/manual"
for page in "$scratch"/stage/opt/quorix/share/man/man1/*.1.gz; do
  zcat "$page" >"$scratch/manual/$(basename "$page" .gz)"
done
mandoc -Tlint -W warning,stop "$scratch"/manual/*.1
for page in "$scratch"/manual/*.1; do
  warnings=$(groff -ww -mandoc -Tutf8 -z "$page" 2>&1)
  warnings+=$(LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings" >&2
    exit 1
  fi
done
manual_page_names "$scratch/stage/opt/quorix/share/man/man1/quorix-publish.1.gz" \
  /opt/quorix/bin/quorix-publish
executables=$(cd "$scratch/stage/opt/quorix" && find . -type f -perm -u+x | sort)
test "$executables" = "$(printf '%s\n' ./bin/CALTRIX ./bin/ROSTRIX ./bin/quorix-publish \
  ./share/doc/quorix/examples/run-bbs.sh)"
# The examples run quorix-publish where this install put it.
examples=$scratch/stage/opt/quorix/share/doc/quorix/examples
grep -q ' /opt/quorix/bin/quorix-publish ' "$examples/crontab"
grep -q '^ExecStart=/opt/quorix/bin/quorix-publish ' "$examples/quorix-nightly.service"
# shellcheck disable=SC2016 # the script's own text
grep -q '^QUORIX_PUBLISH=${QUORIX_PUBLISH:-/opt/quorix/bin/quorix-publish}$' "$examples/run-bbs.sh"
if grep -rE '@[A-Z_]+@' "$examples"; then
  echo "an installed example kept a @VARIABLE@" >&2
  exit 1
fi

echo "== cmake --install, then the README's removal steps"
# The prefix as Debian's base-files makes /usr/local.
prefix=$scratch/prefix
mkdir -p "$prefix"/{bin,etc,games,include,lib,sbin,share/man,src}
before=$(listing "$prefix")
cmake --install "$build" --prefix "$prefix" >/dev/null
remove_as_the_readme_says "$prefix"
same_as_before "left behind in the prefix:" "$before" "$(listing "$prefix")"

echo "== the crontab example under cron's environment"
# Its line as cron runs it: /bin/sh -c with PATH=/usr/bin:/bin and little
# else, here with the BBS and the web folder moved to $scratch.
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
manual_page_names /usr/local/share/man/man1/quorix-publish.1.gz /usr/local/bin/quorix-publish
# The README's try of the installed samples, as root would run it.
samples=/usr/local/share/doc/quorix/examples/sample_data
mkdir "$scratch/try"
status=0
output=$(/usr/local/bin/quorix-publish --board "The Sample Board" "$samples/user.bbs" "$samples/callers.bbs" \
  "$scratch/try" 2>&1) ||
  status=$?
if [ "$status" -ne 0 ] || [ -n "$output" ]; then
  echo "quorix-publish on the installed samples ended with $status and said: $output" >&2
  exit 1
fi
grep -q 'User Listing' "$scratch/try/user.htm"
grep -q 'Callers Log' "$scratch/try/callers.htm"
grep -q '<title>The Sample Board</title>' "$scratch/try/index.htm"
line=$(grep -v '^#' /usr/local/share/doc/quorix/examples/crontab | grep .)
if [[ "$line" == *%* ]]; then
  echo "the crontab line has a %, which cron turns into a new line" >&2
  exit 1
fi
if [[ "$line" != *' /usr/local/bin/quorix-publish '* ]]; then
  echo "the crontab line runs another program: $line" >&2
  exit 1
fi
command=$(sed -E 's/^([^ ]+ +){5}//; s|/srv/bbs/|'"$scratch"'/bbs/|g; s|/var/www/html/bbs|'"$scratch"'/www|' \
  <<<"$line")
status=0
output=$(env -i PATH=/usr/bin:/bin /bin/sh -c "$command" 2>&1) || status=$?
if [ "$status" -ne 0 ] || [ -n "$output" ]; then
  echo "the crontab line ended with $status and said: $output" >&2
  exit 1
fi
# Both pages, and the run lock's file (the publishing account's alone).
test "$(listing "$scratch/www")" = "$(printf '%s\n' ./.quorix-publish.lock ./callers.htm ./index.htm ./user.htm)"
test "$(stat -c %a "$scratch/www/.quorix-publish.lock")" = 600
grep -q 'User Listing' "$scratch/www/user.htm"
grep -q 'Callers Log' "$scratch/www/callers.htm"
# The site's page, its charset first in the head.
test "$(head -n 4 "$scratch/www/user.htm" | tr -d '\r')" = "$(printf '%s\n' '<!DOCTYPE html>' \
  '<html lang="en">' '<head>' '<meta charset="utf-8">')"
# --board: the front page's title, the quotes taken by the shell.
grep -q '<title>My BBS</title>' "$scratch/www/index.htm"
remove_as_the_readme_says /usr/local
installed_in_usr_local=false
same_as_before "/usr/local after the README's removal steps:" "$before" "$(present "${usr_local_paths[@]}")"
echo "crontab line: silent and both pages published under cron's environment"
