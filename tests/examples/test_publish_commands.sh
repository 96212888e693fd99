#!/bin/sh
# Every command line of the examples, the README, its documents and the manual page that
# runs quorix-publish on a board's files names the board (--board), so no
# run from them titles the front page with the default; and the examples'
# own run it as the README says, --utf8 --calls 1000 --board.
#   test_publish_commands.sh SOURCE_DIR
set -u
source_dir=$1
failures=0

fail() {
  printf "FAILED: %s\n" "$*" >&2
  failures=$((failures + 1))
}

# commands FILE: the lines of FILE that run quorix-publish on a user file,
# each line ending in \ (roff's \e) joined with the next, roff's \- read as
# -, CR LF line ends as LF.
commands() {
  tr -d '\r' <"$1" | sed 's/\\-/-/g; s/\\e$/\\/' | awk '
    /\\$/ { held = held substr($0, 1, length($0) - 1); next }
    { line = held $0; held = "" }
    line ~ /(quorix-publish(\.exe)?|QUORIX_PUBLISH%?)"? / && line ~ /\.(bbs|BBS)|BBS_USER_FILE/ { print line }'
}

# The crontab line's * are no file names.
set -f
newline='
'
# FILE | what each of its command lines holds
while IFS='|' read -r file wanted; do
  found=$(commands "$source_dir/$file")
  [ -n "$found" ] || fail "$file: no command line running quorix-publish found"
  IFS=$newline
  for line in $found; do
    case $line in
      *"$wanted"*) ;;
      *) fail "$file: lacks '$wanted': $line" ;;
    esac
  done
  unset IFS
done <<'LIST'
examples/crontab|--utf8 --calls 1000 --board "
examples/quorix-nightly.service|--utf8 --calls 1000 --board "
examples/quorix-publish.service|--utf8 --calls 1000 --board "
examples/task-scheduler.txt|--utf8 --calls 1000 --board \"
examples/run-bbs.sh|--utf8 --calls 1000 --board "$BBS_NAME"
examples/runbbs.cmd|--utf8 --calls 1000 --board "%BBS_NAME%"
publish/quorix-publish.1| --board "
README.md| --board "
docs/install.md| --board "
docs/publishing.md| --board "
LIST

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "publish commands: every one in the examples, the README and the manual page names the board"
