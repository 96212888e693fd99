#!/bin/sh
# Runs examples/run-bbs.sh against a stand-in BBS, which ends with the
# errorlevels of a plan one start at a time, a stand-in quorix-publish and a
# stand-in logger (the system log); then, when its path is given, against
# quorix-publish itself on the bundled samples. The loop's clock is a
# stand-in too: each start of the BBS lasts the seconds its plan says, and a
# wait is only written down.
#   test_run_bbs.sh SOURCE_DIR [QUORIX_PUBLISH]
set -u
source_dir=$1
real_publish=${2:-}
loop=$source_dir/examples/run-bbs.sh
samples=$source_dir/sample_data
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
# The real one, for the stand-ins' own short waits.
real_sleep=$(command -v sleep)
export real_sleep

fail() {
  printf "FAILED: %s\n" "$*" >&2
  failures=$((failures + 1))
}

# The stand-ins write what happened to one file, so the order shows; the
# arguments are kept apart by |. A start of the plan is ERRORLEVEL, a run of
# an hour, or ERRORLEVEL/SECONDS; then p when the loop publishes apart after
# it: what comes next (a start, a wait) waits for that publishing to begin,
# so that the order is the same in every run; or r to let a held publishing
# (the file "hold") go on once the BBS has ended.
cat >"$scratch/await-publish" <<'EOF'
#!/bin/sh
# Waits, when the last exit publishes apart, until its publishing has begun.
here=$(dirname "$0")
[ -e "$here/want-publish" ] || exit 0
rm "$here/want-publish"
tries=0
until tail -n 1 "$here/events" | grep -q '^publish'; do
  tries=$((tries + 1))
  if [ "$tries" -gt 600 ]; then
    echo "no publishing begun" >>"$here/events"
    exit 0
  fi
  "$real_sleep" 0.05
done
EOF
cat >"$scratch/bbs" <<'EOF'
#!/bin/sh
here=$(dirname "$0")
"$here/await-publish"
start=$(head -n 1 "$here/plan")
if [ -z "$start" ]; then
  echo "bbs started past its plan" >>"$here/events"
  exit 0
fi
tail -n +2 "$here/plan" >"$here/plan.rest"
mv "$here/plan.rest" "$here/plan"
flags=$(printf '%s' "$start" | tr -d '0-9/')
start=$(printf '%s' "$start" | tr -d 'pr')
status=${start%/*}
seconds=3600
[ "$start" = "$status" ] || seconds=${start#*/}
echo $(($(cat "$here/clock") + seconds)) >"$here/clock"
echo "bbs $status" >>"$here/events"
case $flags in *p*) : >"$here/want-publish" ;; esac
case $flags in *r*) rm -f "$here/hold" ;; esac
exit "$status"
EOF
mkdir "$scratch/bin"
cat >"$scratch/bin/date" <<'EOF'
#!/bin/sh
if [ "$*" != +%s ]; then
  echo "date stand-in: $* not known" >&2
  exit 1
fi
cat "$(dirname "$0")/../clock"
EOF
cat >"$scratch/bin/sleep" <<'EOF'
#!/bin/sh
here=$(dirname "$0")/..
"$here/await-publish"
echo "pause $*" >>"$here/events"
echo $(($(cat "$here/clock") + $1)) >"$here/clock"
EOF
# The system log: the arguments, then each line given.
cat >"$scratch/bin/logger" <<'EOF'
#!/bin/sh
here=$(dirname "$0")/..
(IFS='|' && printf 'logger %s\n' "$*") >>"$here/syslog"
cat >>"$here/syslog"
EOF
chmod +x "$scratch/bin/date" "$scratch/bin/sleep" "$scratch/bin/logger"
# A publishing held (the file "hold") waits until the BBS lets it go.
cat >"$scratch/quorix-publish" <<'EOF'
#!/bin/sh
here=$(dirname "$0")
(IFS='|' && printf 'publish %s\n' "$*") >>"$here/events"
tries=0
while [ -e "$here/hold" ] && [ "$tries" -lt 600 ]; do
  tries=$((tries + 1))
  "$real_sleep" 0.05
done
status=$(cat "$here/publish-status")
[ "$status" -eq 0 ] || echo "quorix-publish: stand-in failure" >&2
exit "$status"
EOF
chmod +x "$scratch/bbs" "$scratch/quorix-publish" "$scratch/await-publish"

# run_loop NAME: runs the loop with the settings in the environment, and
# those in $settings (VARIABLE=VALUE words), on the stand-in clock; its
# status, standard output and standard error land in $scratch/NAME.*, what
# it gave the system log in $scratch/syslog.
settings=
run_loop() {
  status=0
  echo 1000000000 >"$scratch/clock"
  rm -f "$scratch/syslog" "$scratch/want-publish"
  # shellcheck disable=SC2086 # the settings are words
  env $settings PATH="$scratch/bin:$PATH" BBS_COMMAND="'$scratch/bbs'" timeout 60 sh "$loop" \
    >"$scratch/$1.out" 2>"$scratch/$1.err" || status=$?
  [ -s "$scratch/$1.out" ] && fail "$1: said on standard output: $(cat "$scratch/$1.out")"
  # The expected arguments of quorix-publish shortened to "publish".
  events=$(published=$published awk '$0 == ENVIRON["published"] { $0 = "publish" } 1' \
    "$scratch/events" | paste -s -d ' ' -)
}

BBS_USER_FILE='/srv/my bbs/user.bbs'
BBS_CALLERS_LOG='/srv/my bbs/callers.bbs'
BBS_WEB_FOLDER=/var/www/html/bbs
QUORIX_PUBLISH=$scratch/quorix-publish
export BBS_USER_FILE BBS_CALLERS_LOG BBS_WEB_FOLDER QUORIX_PUBLISH
published='publish --utf8|--calls|1000|--board|My BBS|/srv/my bbs/user.bbs|/srv/my bbs/callers.bbs|/var/www/html/bbs'
# Exits of its own for all five, which leaves each stock number to end the
# loop.
own='BBS_AFTER_CALL_EXIT=7 BBS_AFTER_LOCAL_EXIT=8 BBS_AFTER_EDIT_EXIT=9 BBS_AFTER_ECHOMAIL_EXIT=10 BBS_NIGHTLY_EXIT=30'

# check_row NAME WANT_STATUS WANT_SAID WANT_EVENTS: the run of run_loop NAME
# against what the row wants; nothing in the system log unless a publishing
# failed.
check_row() {
  [ "$status" -eq "$2" ] || fail "$1: exit status $status, not $2"
  [ "$events" = "$4" ] || fail "$1: events: $events; not $4"
  if [ -z "$3" ]; then
    [ -s "$scratch/$1.err" ] && fail "$1: said $(cat "$scratch/$1.err")"
  else
    grep -q "$3" "$scratch/$1.err" ||
      fail "$1: standard error lacks '$3': $(cat "$scratch/$1.err")"
  fi
  if [ "$(cat "$scratch/publish-status")" -eq 0 ] && [ -e "$scratch/syslog" ]; then
    fail "$1: the system log given $(cat "$scratch/syslog")"
  fi
}

# name | BBS errorlevels (/seconds, p, r) | publish status | loop status | stderr says |
# events | settings
while IFS='|' read -r name plan publish_status want_status want_said want_events settings; do
  echo "$plan" | tr ' ' '\n' >"$scratch/plan"
  echo "$publish_status" >"$scratch/publish-status"
  rm -f "$scratch/events"
  settings=$(echo "$settings" | sed "s/OWN/$own/")
  run_loop "$name"
  check_row "$name" "$want_status" "$want_said" "$want_events"
done <<'EOF'
nightly|20 0|0|0||bbs 20 publish bbs 0
shut down|0|0|0||bbs 0
every night|20 20 20 0|0|0||bbs 20 publish bbs 20 publish bbs 20 publish bbs 0
publish fails|20 20 0|1|0|quorix-publish ended with status 1; starting the BBS again|bbs 20 publish bbs 20 publish bbs 0
BBS fails|1|0|1|the BBS ended with errorlevel 1; not starting it again|bbs 1
errorlevel 21 after a night|20 21|0|21|errorlevel 21; not starting|bbs 20 publish bbs 21
killed by signal 9|5p 137|0|137|errorlevel 137 (killed by signal 9?); not starting it again|bbs 5 publish bbs 137
errorlevel 128, no signal|128|0|128|the BBS ended with errorlevel 128; not starting it again|bbs 128
ends at once every time|20/0 20/1 20/9 20/0 0|0|0|within 10 seconds of starting 3 times running, this time with errorlevel 20|bbs 20 publish bbs 20 publish bbs 20 publish pause 60 bbs 20 publish pause 60 bbs 0
a longer run ends the waits|20/0 20/0 20/0 20/10 20/0 20/0 0|0|0|waiting 60 seconds before starting it again|bbs 20 publish bbs 20 publish bbs 20 publish pause 60 bbs 20 publish bbs 20 publish bbs 20 publish bbs 0
quick exits not running|20/0 20/0 20/10 20/0 20/0 20/10 0|0|0||bbs 20 publish bbs 20 publish bbs 20 publish bbs 20 publish bbs 20 publish bbs 20 publish bbs 0
waits though publishing fails|20/0 20/0 20/0 0|1|0|quorix-publish ended with status 1; starting the BBS again|bbs 20 publish bbs 20 publish bbs 20 publish pause 60 bbs 0
errorlevel 1 at once|1/0|0|1|errorlevel 1; not starting|bbs 1
settings of its own|20/20 20/40 0|0|0|within 30 seconds of starting 1 times running, this time with errorlevel 20 .*waiting 5 seconds|bbs 20 publish pause 5 bbs 20 publish bbs 0|BBS_QUICK_EXIT_SECONDS=30 BBS_QUICK_EXITS=1 BBS_RESTART_PAUSE=5
after a call|5p 0|0|0||bbs 5 publish bbs 0
after a local logon|6p 0|0|0||bbs 6 publish bbs 0
after a message|11p 0|0|0||bbs 11 publish bbs 0
after echomail|12p 0|0|0||bbs 12 publish bbs 0
calls through a night|5p 11p 6p 12p 20 12p 5p 0|0|0||bbs 5 publish bbs 11 publish bbs 6 publish bbs 12 publish bbs 20 publish bbs 12 publish bbs 5 publish bbs 0
calls, publish failing|5p 20 11p 0|1|0|quorix-publish ended with status 1|bbs 5 publish bbs 20 publish bbs 11 publish bbs 0
an unknown errorlevel after a call|5p 13|0|13|the BBS ended with errorlevel 13; not starting it again|bbs 5 publish bbs 13
errorlevels beside them|4|0|4|errorlevel 4; not starting|bbs 4
exits of its own|7p 8p 9p 10p 30 9p 0|0|0||bbs 7 publish bbs 8 publish bbs 9 publish bbs 10 publish bbs 30 publish bbs 9 publish bbs 0|OWN
the stock call exit not set|7p 5|0|5|errorlevel 5; not starting|bbs 7 publish bbs 5|OWN
the stock local exit not set|8p 6|0|6|errorlevel 6; not starting|bbs 8 publish bbs 6|OWN
the stock message exit not set|9p 11|0|11|errorlevel 11; not starting|bbs 9 publish bbs 11|OWN
the stock echomail exit not set|10p 12|0|12|errorlevel 12; not starting|bbs 10 publish bbs 12|OWN
the stock nightly exit not set|30 20|0|20|errorlevel 20; not starting|bbs 30 publish bbs 20|OWN
a call exit at every start|5/0p 5/1p 5/0p 5/0p 5/20p 5/0p 0|0|0|within 10 seconds of starting 3 times running, this time with errorlevel 5 .*waiting 60 seconds|bbs 5 publish bbs 5 publish bbs 5 publish pause 60 bbs 5 publish pause 60 bbs 5 publish bbs 5 publish bbs 0
quick exits of all kinds, counted together|20/0 11/0p 12/0p 6/0p 0|0|0|within 10 seconds of starting 4 times running, this time with errorlevel 6|bbs 20 publish bbs 11 publish bbs 12 publish pause 60 bbs 6 publish pause 60 bbs 0
quick exits of an exit of its own|10/0p 10/0p 0|0|0|within 30 seconds of starting 1 times running, this time with errorlevel 10 .*waiting 5 seconds|bbs 10 publish pause 5 bbs 10 publish pause 5 bbs 0|OWN BBS_QUICK_EXIT_SECONDS=30 BBS_QUICK_EXITS=1 BBS_RESTART_PAUSE=5
EOF
settings=

# A publishing still running when the next calls end: the BBS is started
# again at once each time, and one more run waits, whatever the number of
# calls ending meanwhile; it serves them all once the first has ended, and
# the loop waits for it before it ends.
# name | plan (the first publishing held until the r) | events
echo 0 >"$scratch/publish-status"
while IFS='|' read -r name plan want_events; do
  echo "$plan" | tr ' ' '\n' >"$scratch/plan"
  rm -f "$scratch/events"
  : >"$scratch/hold"
  run_loop "$name"
  check_row "$name" 0 "" "$want_events"
done <<'EOF'
calls during a publishing|5p 5 6 11 12 0r|bbs 5 publish bbs 5 bbs 6 bbs 11 bbs 12 bbs 0 publish
one call during a publishing|5p 5 0r|bbs 5 publish bbs 5 bbs 0 publish
a shutdown during a publishing|5p 0r|bbs 5 publish bbs 0
a night during a publishing|5p 20r 0|bbs 5 publish bbs 20 publish bbs 0
EOF

# Your own after-call command: run after each call, with the errorlevel as
# $1 and in BBS_ERRORLEVEL, before the publishing and the next start; not at
# night; a failed one is said and the BBS starts again.
cat >"$scratch/after-call" <<'EOF'
#!/bin/sh
echo "after-call $1 $BBS_ERRORLEVEL" >>"$(dirname "$0")/events"
exit "$(cat "$(dirname "$0")/after-call-status")"
EOF
chmod +x "$scratch/after-call"
# shellcheck disable=SC2089,SC2090 # a command line, for the loop's sh -c
BBS_AFTER_CALL_COMMAND="'$scratch/after-call' \"\$1\""
# shellcheck disable=SC2090
export BBS_AFTER_CALL_COMMAND
# name | plan | the command's status | stderr says | events
echo 0 >"$scratch/publish-status"
while IFS='|' read -r name plan command_status want_said want_events; do
  echo "$plan" | tr ' ' '\n' >"$scratch/plan"
  echo "$command_status" >"$scratch/after-call-status"
  rm -f "$scratch/events"
  run_loop "$name"
  check_row "$name" 0 "$want_said" "$want_events"
done <<'EOF'
the operator's command|5p 20 12p 6p 0|0||bbs 5 after-call 5 5 publish bbs 20 publish bbs 12 after-call 12 12 publish bbs 6 after-call 6 6 publish bbs 0
the operator's command failing|11p 0|3|the after-call command ended with status 3; starting the BBS again|bbs 11 after-call 11 11 publish bbs 0
EOF
unset BBS_AFTER_CALL_COMMAND

# The publishing's messages go to the system log, tagged, as errors, with
# what quorix-publish said; none reach the console, where the BBS is.
# name | plan | settings | events | the system log
echo 1 >"$scratch/publish-status"
newline='
'
while IFS='|' read -r name plan settings want_events want_log; do
  echo "$plan" | tr ' ' '\n' >"$scratch/plan"
  rm -f "$scratch/events"
  run_loop "$name"
  check_row "$name" 0 "" "$want_events"
  want_log=$(printf '%s' "$want_log" | sed 's/ NL /\n/g')
  got_log=$(cat "$scratch/syslog" 2>/dev/null)
  [ "$got_log" = "$want_log" ] || fail "$name: the system log given:$newline$got_log${newline}not:$newline$want_log"
done <<'EOF'
a publishing that fails|5p 0||bbs 5 publish bbs 0|logger -t|run-bbs|-p|user.err NL quorix-publish: stand-in failure NL quorix-publish ended with status 1 after a call; the pages stay as they were
a tag of its own|12p 0|BBS_LOG_TAG=bbs-node-1|bbs 12 publish bbs 0|logger -t|bbs-node-1|-p|user.err NL quorix-publish: stand-in failure NL quorix-publish ended with status 1 after a call; the pages stay as they were
EOF
settings=

# The board's name reaches quorix-publish as one argument, byte for byte;
# set but empty, it is the default.
# case | BBS_NAME ("unset": not set) | the name given to quorix-publish
while IFS='|' read -r name board want_board; do
  if [ "$board" = unset ]; then
    unset BBS_NAME
  else
    BBS_NAME=$board
    export BBS_NAME
  fi
  printf '20\n0\n' >"$scratch/plan"
  echo 0 >"$scratch/publish-status"
  rm -f "$scratch/events"
  run_loop "$name"
  want_publish="publish --utf8|--calls|1000|--board|$want_board|/srv/my bbs/user.bbs|/srv/my bbs/callers.bbs|/var/www/html/bbs"
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  [ "$(sed -n 2p "$scratch/events")" = "$want_publish" ] ||
    fail "$name: quorix-publish given $(sed -n 2p "$scratch/events"); not $want_publish"
done <<'EOF'
default name|unset|My BBS
empty name||My BBS
spaces, kept as they are|  The  Sample   Board |  The  Sample   Board 
what a shell would take|Ann & Bob's "Best" $HOME `id` \n * ;|Ann & Bob's "Best" $HOME `id` \n * ;
letters beyond ASCII|Café Zürich|Café Zürich
EOF
unset BBS_NAME

# The board's addresses, each its own --address in the order given (a URL's
# ? and * taken as they are), and the system folder, given when set.
# case | BBS_ADDRESSES | BBS_SYSTEM_FOLDER | the options before the files
while IFS='|' read -r name addresses folder want_options; do
  BBS_ADDRESSES=$addresses
  BBS_SYSTEM_FOLDER=$folder
  export BBS_ADDRESSES BBS_SYSTEM_FOLDER
  printf '20\n0\n' >"$scratch/plan"
  echo 0 >"$scratch/publish-status"
  rm -f "$scratch/events"
  run_loop "$name"
  want_publish="publish --utf8|--calls|1000|--board|My BBS${want_options:+|$want_options}|/srv/my bbs/user.bbs|/srv/my bbs/callers.bbs|/var/www/html/bbs"
  [ "$(sed -n 2p "$scratch/events")" = "$want_publish" ] ||
    fail "$name: quorix-publish given $(sed -n 2p "$scratch/events"); not $want_publish"
done <<'EOF'
neither|||
two addresses|telnet://bbs.example.org:23 https://example.org/t?n=*||--address|telnet://bbs.example.org:23|--address|https://example.org/t?n=*
the system folder||/srv/my bbs|--system-folder|/srv/my bbs
both|ssh://bbs@bbs.example.org|/srv/bbs|--address|ssh://bbs@bbs.example.org|--system-folder|/srv/bbs
EOF
unset BBS_ADDRESSES BBS_SYSTEM_FOLDER

if [ -z "$real_publish" ]; then
  echo "run-bbs: no quorix-publish given, its own cases skipped"
else
  # quorix-publish itself on the samples: a good night publishes both pages
  # quietly; a missing user file keeps yesterday's page and is said. The BBS
  # starts again either way.
  QUORIX_PUBLISH=$real_publish
  BBS_CALLERS_LOG=$samples/callers.bbs
  BBS_WEB_FOLDER=$scratch/web
  mkdir "$BBS_WEB_FOLDER"
  # run_night NAME USER_FILE: a night of the BBS with quorix-publish itself.
  run_night() {
    printf '20\n0\n' >"$scratch/plan"
    rm -f "$scratch/events"
    BBS_USER_FILE=$2
    run_loop "$1"
    [ "$status" -eq 0 ] || fail "$1: exit status $status"
    [ "$events" = "bbs 20 bbs 0" ] ||
      fail "$1: BBS not started again: $(cat "$scratch/events")"
  }

  BBS_NAME="Ann & Bob's Board"
  export BBS_NAME
  run_night real "$samples/user.bbs"
  unset BBS_NAME
  [ -s "$scratch/real.err" ] && fail "real: said $(cat "$scratch/real.err")"
  grep -q 'User Listing' "$BBS_WEB_FOLDER/user.htm" || fail "real: no user.htm"
  grep -q 'Callers Log' "$BBS_WEB_FOLDER/callers.htm" || fail "real: no callers.htm"
  grep -qF "<title>Ann &amp; Bob's Board</title>" "$BBS_WEB_FOLDER/index.htm" ||
    fail "real: the front page not titled with the board's name"

  printf 'yesterday' >"$BBS_WEB_FOLDER/user.htm"
  run_night real-missing "$scratch/missing.bbs"
  grep -q 'quorix-publish ended with status 1' "$scratch/real-missing.err" ||
    fail "real-missing: $(cat "$scratch/real-missing.err")"
  [ "$(cat "$BBS_WEB_FOLDER/user.htm")" = yesterday ] || fail "real-missing: page replaced"
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "run-bbs: publishes apart after each call (5, 6, 11, 12), one run waiting at most, failures to the system log; the operator's command first; publishes on 20; waits after quick exits, stops on any other"
