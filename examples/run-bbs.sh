#!/bin/sh
# run-bbs.sh: starts the BBS and starts it again after each exit it asks
# its loop for. The events file (maximus-events.txt) ends Maximus with
# errorlevel 20 at night; the stock max.ctl ends it with 11 (After Edit
# Exit) or 12 (After EchoMail Exit) when a caller who left a message or
# echomail logs off, for the loop to do the after-message work.
#
#   errorlevel 0    the sysop shut the BBS down: the loop ends, status 0.
#   errorlevel 20   quorix-publish, then the BBS again. A failed publish is
#   (nightly)       said on standard error (yesterday's pages stay) and
#                   does not keep the BBS down.
#   errorlevel 11,  the BBS again at once, not published: the pages show
#   12 (message,    the user file and the callers log, which a message
#   echomail)       hardly changes, and publishing waits for both files to
#                   settle while the node stays down. Put your mail
#                   tosser or scanner at their branch below.
#   any other       said on standard error, and the loop ends with it, so a
#                   BBS that fails at once is not restarted over and over.
#                   Give each further exit errorlevel of max.ctl a branch.
# The three errorlevels are settings below; keep them as max.ctl and the
# events file set them.
#
# A BBS that ends with one of these errorlevels within seconds of starting,
# time after time (its event firing again at every start, say), would be
# restarted thousands of times a minute: after BBS_QUICK_EXITS such quick
# exits running, the loop waits BBS_RESTART_PAUSE seconds before each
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
# The front page's title, in UTF-8.
BBS_NAME=${BBS_NAME:-"My BBS"}
# Where the install put it.
QUORIX_PUBLISH=${QUORIX_PUBLISH:-@CMAKE_INSTALL_FULL_BINDIR@/quorix-publish}
# The errorlevels of the nightly event (maximus-events.txt) and of max.ctl's
# After Edit Exit and After EchoMail Exit.
BBS_NIGHTLY_EXIT=${BBS_NIGHTLY_EXIT:-20}
BBS_AFTER_EDIT_EXIT=${BBS_AFTER_EDIT_EXIT:-11}
BBS_AFTER_ECHOMAIL_EXIT=${BBS_AFTER_ECHOMAIL_EXIT:-12}
# A run shorter than this many seconds that ends with one of those three is
# a quick exit; after this many quick exits running, the loop waits this
# many seconds before each further start.
BBS_QUICK_EXIT_SECONDS=${BBS_QUICK_EXIT_SECONDS:-10}
BBS_QUICK_EXITS=${BBS_QUICK_EXITS:-3}
BBS_RESTART_PAUSE=${BBS_RESTART_PAUSE:-60}

quick_exits=0
while :; do
  started=$(date +%s)
  sh -c "$BBS_COMMAND"
  errorlevel=$?
  ended=$(date +%s)
  case $errorlevel in
    0)
      exit 0
      ;;
    "$BBS_NIGHTLY_EXIT")
      "$QUORIX_PUBLISH" --utf8 --calls 1000 --board "$BBS_NAME" \
        "$BBS_USER_FILE" "$BBS_CALLERS_LOG" "$BBS_WEB_FOLDER" ||
        echo "run-bbs: quorix-publish ended with status $?; starting the BBS again" >&2
      ;;
    "$BBS_AFTER_EDIT_EXIT" | "$BBS_AFTER_ECHOMAIL_EXIT")
      # The mail tosser or scanner goes here.
      ;;
    *)
      echo "run-bbs: the BBS ended with errorlevel $errorlevel; not starting it again" >&2
      exit "$errorlevel"
      ;;
  esac
  if [ $((ended - started)) -lt "$BBS_QUICK_EXIT_SECONDS" ]; then
    quick_exits=$((quick_exits + 1))
  else
    quick_exits=0
  fi
  if [ "$quick_exits" -ge "$BBS_QUICK_EXITS" ]; then
    echo "run-bbs: the BBS ended within $BBS_QUICK_EXIT_SECONDS seconds of starting" \
      "$quick_exits times running, this time with errorlevel $errorlevel" \
      "(is an event or exit firing at every start?);" \
      "waiting $BBS_RESTART_PAUSE seconds before starting it again" >&2
    sleep "$BBS_RESTART_PAUSE"
  fi
done
