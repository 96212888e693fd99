#!/bin/sh
# run-bbs.sh: starts the BBS and starts it again after each exit it asks
# its loop for, publishing the web pages after every call. The BBS ends with
# an errorlevel as each caller logs off when the Session section of its
# max.ctl names the after-call exits (the stock file sets the last two):
#     After Call Exit      5     a caller from outside logged off
#     After Local Exit     6     a local logon (the sysop's keyboard) ended
#     After Edit Exit      11    a caller who left a message logged off
#     After EchoMail Exit  12    the same, echomail
# Add the first two lines there (and compile max.ctl again) for pages
# within seconds of every call. 6 for the local exit sits beside 5 and
# clear of 11, 12 and the nightly 20; the low errorlevels 1 to 4 are left
# to programs that fail, so that a BBS that cannot start ends the loop
# rather than being published and started again. The events file
# (maximus-events.txt) ends Maximus with errorlevel 20 at night.
#
#   errorlevel 0    the sysop shut the BBS down: the loop waits for a
#                   publishing still running, and ends with status 0.
#   5, 6, 11, 12    your own after-call command (BBS_AFTER_CALL_COMMAND:
#   (after a call)  your mail tosser, say), then quorix-publish started
#                   apart, in the background, and the BBS again at once.
#                   Publishing takes a few seconds (it reads each file
#                   again after 2 seconds, to publish only a settled
#                   version), so a call can end while the pages of the
#                   one before are still being made: one more run then
#                   waits its turn, and further calls ending meanwhile
#                   start none, as that waiting run reads their files
#                   anyway. What quorix-publish says, and a run that kept
#                   the pages (they stay as they were), go to the system
#                   log: journalctl -t run-bbs, or /var/log/syslog.
#   errorlevel 20   quorix-publish, then the BBS again. A failed publish is
#   (nightly)       said on standard error (yesterday's pages stay) and
#                   does not keep the BBS down.
#   any other       said on standard error, and the loop ends with it, so a
#                   BBS that fails at once is not restarted over and over.
#                   Give each further exit errorlevel of max.ctl a branch.
# The errorlevels are settings below; keep them as max.ctl and the events
# file set them.
#
# A BBS killed by a signal (kill -9, the machine out of memory) ends with
# 128 and the signal's number (137 for signal 9): an errorlevel the loop
# does not know, so it says so and ends. Its node's ACTIVExx.BBS stays until
# that node starts again, so the pages may show a caller on line who is
# gone. Look in the BBS's own log for why, then start this loop again
# (under systemd, Restart=on-failure in its service does so by itself).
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
# The user file and callers log as the BBS's control file names them (the
# Unix port's stock files are User.bbs and Callers.bbs; Linux tells the case
# apart).
BBS_USER_FILE=${BBS_USER_FILE:-/srv/bbs/user.bbs}
BBS_CALLERS_LOG=${BBS_CALLERS_LOG:-/srv/bbs/callers.bbs}
BBS_WEB_FOLDER=${BBS_WEB_FOLDER:-/var/www/html/bbs}
# The front page's title, in UTF-8.
BBS_NAME=${BBS_NAME:-"My BBS"}
# Where visitors call the board, the front page's links: URLs separated by
# spaces ("telnet://bbs.example.org:2323 ssh://bbs@bbs.example.org"); empty:
# none.
BBS_ADDRESSES=${BBS_ADDRESSES:-}
# The BBS's system folder (that of its max.prm), for who is on line and the
# board's totals on the front page; empty: no such sections.
BBS_SYSTEM_FOLDER=${BBS_SYSTEM_FOLDER:-}
# Where the install put it.
QUORIX_PUBLISH=${QUORIX_PUBLISH:-@CMAKE_INSTALL_FULL_BINDIR@/quorix-publish}
# The errorlevels of max.ctl's After Call Exit, After Local Exit, After Edit
# Exit and After EchoMail Exit, and of the nightly event
# (maximus-events.txt).
BBS_AFTER_CALL_EXIT=${BBS_AFTER_CALL_EXIT:-5}
BBS_AFTER_LOCAL_EXIT=${BBS_AFTER_LOCAL_EXIT:-6}
BBS_AFTER_EDIT_EXIT=${BBS_AFTER_EDIT_EXIT:-11}
BBS_AFTER_ECHOMAIL_EXIT=${BBS_AFTER_ECHOMAIL_EXIT:-12}
BBS_NIGHTLY_EXIT=${BBS_NIGHTLY_EXIT:-20}
# Your own work after each call (a mail tosser, a scanner), run by sh -c
# before the BBS starts again, with the errorlevel as $1 and in
# BBS_ERRORLEVEL, e.g. '/srv/bbs/after-call.sh "$1"'. Empty: none.
BBS_AFTER_CALL_COMMAND=${BBS_AFTER_CALL_COMMAND:-}
# The name the publishing's messages carry in the system log.
BBS_LOG_TAG=${BBS_LOG_TAG:-run-bbs}
# A run shorter than this many seconds that ends with one of the exits
# above is a quick exit; after this many quick exits running, the loop
# waits this many seconds before each further start.
BBS_QUICK_EXIT_SECONDS=${BBS_QUICK_EXIT_SECONDS:-10}
BBS_QUICK_EXITS=${BBS_QUICK_EXITS:-3}
BBS_RESTART_PAUSE=${BBS_RESTART_PAUSE:-60}

# The publishing apart: a request is the file "again"; the worker, while the
# folder "worker" is there, takes each request away just before a run reads
# the files, so a request still there is one a coming run will serve.
state=$(mktemp -d "${TMPDIR:-/tmp}/run-bbs.XXXXXX") || exit 1
trap 'wait; rm -rf "$state"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# quorix-publish with the board's settings: each address and the system
# folder given, when set.
run_quorix_publish() {
  set --
  set -f  # an address's ? and * are no file names
  for address in $BBS_ADDRESSES; do set -- "$@" --address "$address"; done
  set +f
  if [ -n "$BBS_SYSTEM_FOLDER" ]; then set -- "$@" --system-folder "$BBS_SYSTEM_FOLDER"; fi
  "$QUORIX_PUBLISH" --utf8 --calls 1000 --board "$BBS_NAME" "$@" "$BBS_USER_FILE" "$BBS_CALLERS_LOG" "$BBS_WEB_FOLDER"
}

publish_to_log() {
  if said=$(run_quorix_publish 2>&1); then
    return
  else
    status=$?
  fi
  {
    [ -z "$said" ] || printf '%s\n' "$said"
    echo "quorix-publish ended with status $status after a call; the pages stay as they were"
  } | logger -t "$BBS_LOG_TAG" -p user.err
}

publishing_worker() {
  while :; do
    while rm "$state/again" 2>/dev/null; do
      publish_to_log
    done
    rmdir "$state/worker"
    # A request made after the last look, while the folder was still there:
    # serve it, unless the loop has already started a worker for it.
    [ -e "$state/again" ] || return 0
    mkdir "$state/worker" 2>/dev/null || return 0
  done
}

publish_apart() {
  : >"$state/again"
  if mkdir "$state/worker" 2>/dev/null; then
    publishing_worker </dev/null >/dev/null 2>&1 &
  fi
}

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
    "$BBS_AFTER_CALL_EXIT" | "$BBS_AFTER_LOCAL_EXIT" | "$BBS_AFTER_EDIT_EXIT" | "$BBS_AFTER_ECHOMAIL_EXIT")
      if [ -n "$BBS_AFTER_CALL_COMMAND" ]; then
        BBS_ERRORLEVEL=$errorlevel sh -c "$BBS_AFTER_CALL_COMMAND" run-bbs "$errorlevel" ||
          echo "run-bbs: the after-call command ended with status $?; starting the BBS again" >&2
      fi
      publish_apart
      ;;
    "$BBS_NIGHTLY_EXIT")
      run_quorix_publish ||
        echo "run-bbs: quorix-publish ended with status $?; starting the BBS again" >&2
      ;;
    *)
      if [ "$errorlevel" -gt 128 ]; then
        echo "run-bbs: the BBS ended with errorlevel $errorlevel (killed by signal" \
          "$((errorlevel - 128))?); not starting it again" >&2
      else
        echo "run-bbs: the BBS ended with errorlevel $errorlevel; not starting it again" >&2
      fi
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
