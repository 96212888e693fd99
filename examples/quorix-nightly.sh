#!/bin/sh
# quorix-nightly: makes the BBS's User Listing and Callers Log pages for a
# web folder, for cron, a systemd timer or a BBS event.
#
#   quorix-nightly.sh [--utf8] USER_FILE CALLERS_LOG WEB_FOLDER
#
# Writes WEB_FOLDER/user.htm and WEB_FOLDER/callers.htm. Each page is made
# beside the real one and renamed over it only when its run went well, so a
# visitor never sees half a page and a failed run leaves yesterday's page.
# Silent when all went well; otherwise says what went wrong on standard
# error and exits with 1. The programs' refusals end with status 0 and are
# told apart by their console text, which this script reads.
#
# --utf8: turn each page's text from the BBS's code page (CP437) into UTF-8
# with iconv, so browsers show accented letters right.
#
# ROSTRIX and CALTRIX are taken from PATH, or from the variables of those
# names.
set -u

utf8=no
if [ "${1:-}" = --utf8 ]; then
  utf8=yes
  shift
fi
if [ $# -ne 3 ]; then
  echo "usage: quorix-nightly.sh [--utf8] USER_FILE CALLERS_LOG WEB_FOLDER" >&2
  exit 2
fi
user_file=$1
callers_log=$2
web=$3
rostrix=${ROSTRIX:-ROSTRIX}
caltrix=${CALTRIX:-CALTRIX}
failed=0

# not_updated WHY: says why the page was kept, and drops the new one.
not_updated() {
  echo "quorix-nightly: $page not updated: $1" >&2
  rm -f "$new" "$new.utf8"
  failed=1
}

# publish PROGRAM DATA_FILE PAGE_NAME LAST_LINE: runs PROGRAM into a new
# file beside WEB/PAGE_NAME and renames it over the page when the run went
# well: exit status 0 and LAST_LINE as the last line it wrote.
publish() {
  program=$1
  data=$2
  page=$web/$3
  good_end=$4
  new=$web/.$3.new.$$
  rm -f "$new" "$new.utf8"
  console=$("$program" "$data" "$new" 2>&1)
  status=$?
  # The console text without its CR LF line ends and empty lines.
  said=$(printf '%s\n' "$console" | tr -d '\r' | sed -e '/^$/d')
  last=$(printf '%s\n' "$said" | tail -n 1)
  if [ "$status" -ne 0 ] || [ "$last" != "$good_end" ] || [ ! -f "$new" ]; then
    not_updated "$program $data (exit status $status)"
    printf '%s\n' "$said" | sed -e '1,2d' -e 's/^/  /' >&2
    return
  fi
  if [ "$utf8" = yes ]; then
    if ! iconv -f CP437 -t UTF-8 "$new" >"$new.utf8"; then
      not_updated "iconv could not convert it"
      return
    fi
    mv -f "$new.utf8" "$new"
  fi
  chmod 644 "$new"
  if ! mv -f "$new" "$page"; then
    not_updated "cannot rename $new over it"
  fi
}

# A good ROSTRIX run ends with its notice line; a good CALTRIX run with Done.
publish "$rostrix" "$user_file" user.htm "Part of the QUORIX 1.0 report tools for Maximus BBS"
publish "$caltrix" "$callers_log" callers.htm Done
exit "$failed"
