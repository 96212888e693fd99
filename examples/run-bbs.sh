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
# A BBS that ends with errorlevel 20 within seconds of starting, time after
# time (its event firing again at every start, say), would be published
# and restarted thousands of times a minute: after BBS_QUICK_EXITS such
# quick exits running, the loop waits BBS_RESTART_PAUSE seconds before each
# further start, saying so on standard error, until a run lasts longer.
#
# Copy this file out of the installed examples (an upgrade replaces them),
# e.g. to /usr/local/bin or the BBS's folder, and edit the copy. Every
# setting can also be given in the environment.
set -u

# Maximus waiting for callers (-w): exit= events work only there. Run by
# sh -c, so it may cd first.
BBS_COMMAND=${BBS_COMMAND:-"cd /srv/bbs && bin/max -w"}
BBS_USER_FILE=${BBS_USER_FILE:-/srv/bbs/user.bbs}
BBS_CALLERS_LOG=${BBS_CALLERS_LOG:-/srv/bbs/callers.bbs}
BBS_WEB_FOLDER=${BBS_WEB_FOLDER:-/var/www/html/bbs}
# Where the install put it.
QUORIX_PUBLISH=${QUORIX_PUBLISH:-@CMAKE_INSTALL_FULL_BINDIR@/quorix-publish}
# A run shorter than this many seconds that ends with errorlevel 20 is a
# quick exit; after this many quick exits running, the loop waits this
# many seconds before each further start.
BBS_QUICK_EXIT_SECONDS=${BBS_QUICK_EXIT_SECONDS:-10}
BBS_QUICK_EXITS=${BBS_QUICK_EXITS:-3}
BBS_RESTART_PAUSE=${BBS_RESTART_PAUSE:-60}

quick_exits=0
while :; do
  started=$(date +%s)
  sh -c "$BBS_COMMAND"
  errorlevel=$?
  case $errorlevel in
    0)
      exit 0
      ;;
    20)
      if [ $(($(date +%s) - started)) -lt "$BBS_QUICK_EXIT_SECONDS" ]; then
        quick_exits=$((quick_exits + 1))
      else
        quick_exits=0
      fi
      "$QUORIX_PUBLISH" --utf8 --calls 1000 \
        "$BBS_USER_FILE" "$BBS_CALLERS_LOG" "$BBS_WEB_FOLDER" ||
        echo "run-bbs: quorix-publish ended with status $?; starting the BBS again" >&2
      if [ "$quick_exits" -ge "$BBS_QUICK_EXITS" ]; then
        echo "run-bbs: the BBS ended with errorlevel 20 within $BBS_QUICK_EXIT_SECONDS seconds" \
          "of starting $quick_exits times running (is its event firing at every start?);" \
          "waiting $BBS_RESTART_PAUSE seconds before starting it again" >&2
        sleep "$BBS_RESTART_PAUSE"
      fi
      ;;
    *)
      echo "run-bbs: the BBS ended with errorlevel $errorlevel; not starting it again" >&2
      exit "$errorlevel"
      ;;
  esac
done
