#!/bin/sh
# Runs examples/run-bbs.sh against a stand-in BBS, which ends with the
# errorlevels of a plan one start at a time, and a stand-in quorix-publish;
# then, when its path is given, against quorix-publish itself on the
# bundled samples. The loop's clock is a stand-in too: each start of the
# BBS lasts the seconds its plan says, and a wait is only written down.
#   test_run_bbs.sh SOURCE_DIR [QUORIX_PUBLISH]
set -u
source_dir=$1
real_publish=${2:-}
loop=$source_dir/examples/run-bbs.sh
samples=$source_dir/sample_data
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  printf "FAILED: %s\n" "$*" >&2
  failures=$((failures + 1))
}

# The stand-ins write what happened to one file, so the order shows; the
# arguments are kept apart by |. A start of the plan is ERRORLEVEL, a run of
# an hour, or ERRORLEVEL/SECONDS.
cat >"$scratch/bbs" <<'EOF'
#!/bin/sh
here=$(dirname "$0")
start=$(head -n 1 "$here/plan")
if [ -z "$start" ]; then
  echo "bbs started past its plan" >>"$here/events"
  exit 0
fi
tail -n +2 "$here/plan" >"$here/plan.rest"
mv "$here/plan.rest" "$here/plan"
status=${start%/*}
seconds=3600
[ "$start" = "$status" ] || seconds=${start#*/}
echo $(($(cat "$here/clock") + seconds)) >"$here/clock"
echo "bbs $status" >>"$here/events"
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
echo "pause $*" >>"$here/events"
echo $(($(cat "$here/clock") + $1)) >"$here/clock"
EOF
chmod +x "$scratch/bin/date" "$scratch/bin/sleep"
cat >"$scratch/quorix-publish" <<'EOF'
#!/bin/sh
here=$(dirname "$0")
(IFS='|' && printf 'publish %s\n' "$*") >>"$here/events"
status=$(cat "$here/publish-status")
[ "$status" -eq 0 ] || echo "quorix-publish: stand-in failure" >&2
exit "$status"
EOF
chmod +x "$scratch/bbs" "$scratch/quorix-publish"

# run_loop NAME: runs the loop with the settings in the environment, and
# those in $settings (VARIABLE=VALUE words), on the stand-in clock; its
# status, standard output and standard error land in $scratch/NAME.*.
settings=
run_loop() {
  status=0
  echo 1000000000 >"$scratch/clock"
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

# name | BBS errorlevels (/seconds) | publish status | loop status | stderr says | events |
# settings
while IFS='|' read -r name plan publish_status want_status want_said want_events settings; do
  echo "$plan" | tr ' ' '\n' >"$scratch/plan"
  echo "$publish_status" >"$scratch/publish-status"
  rm -f "$scratch/events"
  run_loop "$name"
  [ "$status" -eq "$want_status" ] || fail "$name: exit status $status, not $want_status"
  [ "$events" = "$want_events" ] || fail "$name: events: $events; not $want_events"
  if [ -z "$want_said" ]; then
    [ -s "$scratch/$name.err" ] && fail "$name: said $(cat "$scratch/$name.err")"
  else
    grep -q "$want_said" "$scratch/$name.err" ||
      fail "$name: standard error lacks '$want_said': $(cat "$scratch/$name.err")"
  fi
done <<'EOF'
nightly|20 0|0|0||bbs 20 publish bbs 0
shut down|0|0|0||bbs 0
every night|20 20 20 0|0|0||bbs 20 publish bbs 20 publish bbs 20 publish bbs 0
publish fails|20 20 0|1|0|quorix-publish ended with status 1; starting the BBS again|bbs 20 publish bbs 20 publish bbs 0
BBS fails|1|0|1|the BBS ended with errorlevel 1; not starting it again|bbs 1
errorlevel 21 after a night|20 21|0|21|errorlevel 21; not starting|bbs 20 publish bbs 21
ends at once every time|20/0 20/1 20/9 20/0 0|0|0|within 10 seconds of starting 3 times running, this time with errorlevel 20|bbs 20 publish bbs 20 publish bbs 20 publish pause 60 bbs 20 publish pause 60 bbs 0
a longer run ends the waits|20/0 20/0 20/0 20/10 20/0 20/0 0|0|0|waiting 60 seconds before starting it again|bbs 20 publish bbs 20 publish bbs 20 publish pause 60 bbs 20 publish bbs 20 publish bbs 20 publish bbs 0
quick exits not running|20/0 20/0 20/10 20/0 20/0 20/10 0|0|0||bbs 20 publish bbs 20 publish bbs 20 publish bbs 20 publish bbs 20 publish bbs 20 publish bbs 0
waits though publishing fails|20/0 20/0 20/0 0|1|0|quorix-publish ended with status 1; starting the BBS again|bbs 20 publish bbs 20 publish bbs 20 publish pause 60 bbs 0
errorlevel 1 at once|1/0|0|1|errorlevel 1; not starting|bbs 1
settings of its own|20/20 20/40 0|0|0|within 30 seconds of starting 1 times running, this time with errorlevel 20 .*waiting 5 seconds|bbs 20 publish pause 5 bbs 20 publish bbs 0|BBS_QUICK_EXIT_SECONDS=30 BBS_QUICK_EXITS=1 BBS_RESTART_PAUSE=5
after a message|11 0|0|0||bbs 11 bbs 0
after echomail|12 0|0|0||bbs 12 bbs 0
messages through a night|11 12 20 12 11 0|0|0||bbs 11 bbs 12 bbs 20 publish bbs 12 bbs 11 bbs 0
after a message, publish failing|11 20 11 0|1|0|quorix-publish ended with status 1|bbs 11 bbs 20 publish bbs 11 bbs 0
an unknown errorlevel after a message|11 13|0|13|the BBS ended with errorlevel 13; not starting it again|bbs 11 bbs 13
exits of its own|5 6 30 6 0|0|0||bbs 5 bbs 6 bbs 30 publish bbs 6 bbs 0|BBS_AFTER_EDIT_EXIT=5 BBS_AFTER_ECHOMAIL_EXIT=6 BBS_NIGHTLY_EXIT=30
the stock message exit not set|5 11|0|11|errorlevel 11; not starting|bbs 5 bbs 11|BBS_AFTER_EDIT_EXIT=5 BBS_AFTER_ECHOMAIL_EXIT=6 BBS_NIGHTLY_EXIT=30
the stock echomail exit not set|6 12|0|12|errorlevel 12; not starting|bbs 6 bbs 12|BBS_AFTER_EDIT_EXIT=5 BBS_AFTER_ECHOMAIL_EXIT=6 BBS_NIGHTLY_EXIT=30
the stock nightly exit not set|30 20|0|20|errorlevel 20; not starting|bbs 30 publish bbs 20|BBS_AFTER_EDIT_EXIT=5 BBS_AFTER_ECHOMAIL_EXIT=6 BBS_NIGHTLY_EXIT=30
a message exit at every start|11/0 11/1 11/0 11/0 11/20 11/0 0|0|0|within 10 seconds of starting 3 times running, this time with errorlevel 11 .*waiting 60 seconds|bbs 11 bbs 11 bbs 11 pause 60 bbs 11 pause 60 bbs 11 bbs 11 bbs 0
quick exits of all three, counted together|20/0 11/0 12/0 12/0 0|0|0|within 10 seconds of starting 4 times running, this time with errorlevel 12|bbs 20 publish bbs 11 bbs 12 pause 60 bbs 12 pause 60 bbs 0
quick exits of an exit of its own|7/0 7/0 0|0|0|within 30 seconds of starting 1 times running, this time with errorlevel 7 .*waiting 5 seconds|bbs 7 pause 5 bbs 7 pause 5 bbs 0|BBS_AFTER_ECHOMAIL_EXIT=7 BBS_QUICK_EXIT_SECONDS=30 BBS_QUICK_EXITS=1 BBS_RESTART_PAUSE=5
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
echo "run-bbs: publishes with the board's name on errorlevel 20, starts the BBS again after it and after 11 and 12, waits after quick exits, stops on any other"
