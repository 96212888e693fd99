#!/bin/sh
# run-bbs.sh: starts the BBS and starts it again after its nightly event.
# The events file (maximus-events.txt) ends Maximus with errorlevel 20 at
# night; this loop then publishes the web pages and restarts the BBS.
#
#   errorlevel 0    the sysop shut the BBS down: the loop ends, status 0.
#   errorlevel 20   quorix-publish, then the BBS again. A failed publish is
#                   said on standard error (yesterday's pages stay) and
#                   does not keep the BBS down.
#   any other       said on standard error, and the loop ends with it, so a
#                   BBS that fails at once is not restarted over and over.
#                   Give each exit errorlevel set in max.ctl a branch below.
#
# Every setting can also be given in the environment.
set -u

# Maximus waiting for callers (-w): exit= events work only there. Run by
# sh -c, so it may cd first.
BBS_COMMAND=${BBS_COMMAND:-"cd /srv/bbs && bin/max -w"}
BBS_USER_FILE=${BBS_USER_FILE:-/srv/bbs/user.bbs}
BBS_CALLERS_LOG=${BBS_CALLERS_LOG:-/srv/bbs/callers.bbs}
BBS_WEB_FOLDER=${BBS_WEB_FOLDER:-/var/www/html/bbs}
# Where the install put it.
QUORIX_PUBLISH=${QUORIX_PUBLISH:-@CMAKE_INSTALL_FULL_BINDIR@/quorix-publish}

while :; do
  sh -c "$BBS_COMMAND"
  errorlevel=$?
  case $errorlevel in
    0)
      exit 0
      ;;
    20)
      "$QUORIX_PUBLISH" --utf8 --calls 1000 \
        "$BBS_USER_FILE" "$BBS_CALLERS_LOG" "$BBS_WEB_FOLDER" ||
        echo "run-bbs: quorix-publish ended with status $?; starting the BBS again" >&2
      ;;
    *)
      echo "run-bbs: the BBS ended with errorlevel $errorlevel; not starting it again" >&2
      exit "$errorlevel"
      ;;
  esac
done
