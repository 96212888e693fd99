#!/bin/sh
# Runs examples/runbbs.cmd under wine against a stand-in BBS (a batch file
# ending with a chosen errorlevel at its first start and with 0 after; or
# one ending at once with a chosen errorlevel a chosen number of times, then
# with 0) and a stand-in quorix-publish.exe (built here with mingw-w64); then,
# when its path is given, against quorix-publish.exe itself on the bundled
# samples.
#   test_runbbs_cmd.sh [QUORIX_PUBLISH_EXE]
# A caller that sets WINEPREFIX has made that prefix and keeps its
# wineserver up (tools/test_windows.sh); otherwise a prefix is made here.
set -u
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
real_publish=${1:-}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
samples=$source_dir/sample_data
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
export WINEDEBUG=-all
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$scratch/wineprefix"
  # Let wine finish making the prefix, then keep one wineserver up: a run
  # started while it shuts down can lose its connection.
  "$wine" cmd /c exit >/dev/null 2>&1
  "$wineserver" -w
  "$wineserver" -p </dev/null >/dev/null
  trap '"$wineserver" -k 2>/dev/null; rm -rf "$scratch"' EXIT
fi

fail() {
  printf "FAILED: %s\n" "$*" >&2
  failures=$((failures + 1))
}

# The drive Z: of a wine prefix is /.
windows_path() {
  printf 'Z:%s' "$1" | sed 's|/|\\|g'
}

# Both stand-ins write what happened to one file, so the order shows; the
# arguments are kept apart by |.
printf '%s\r\n' '@echo off' \
  'if exist "%~dp0started" goto again' \
  'echo.>"%~dp0started"' \
  '>>"%STAND_IN_EVENTS%" echo bbs %STAND_IN_FIRST_EXIT%' \
  'exit /b %STAND_IN_FIRST_EXIT%' \
  ':again' \
  '>>"%STAND_IN_EVENTS%" echo bbs 0' \
  'exit /b 0' >"$scratch/bbs.cmd"
printf '%s\r\n' '@echo off' \
  'set /a n=1' \
  ':next' \
  'if not exist "%~dp0repeat%n%" goto this' \
  'set /a n+=1' \
  'goto next' \
  ':this' \
  'echo.>"%~dp0repeat%n%"' \
  'if %n% gtr %STAND_IN_REPEATS% goto done' \
  '>>"%STAND_IN_EVENTS%" echo bbs %STAND_IN_REPEATED_EXIT%' \
  'exit /b %STAND_IN_REPEATED_EXIT%' \
  ':done' \
  '>>"%STAND_IN_EVENTS%" echo bbs 0' \
  'exit /b 0' >"$scratch/repeat.cmd"
cat >"$scratch/stand_in.cpp" <<'EOF'
#include <cstdio>
#include <cstdlib>
int main(int argc, char **argv) {
  FILE *events = fopen(getenv("STAND_IN_EVENTS"), "a");
  fputs("publish", events);
  for (int i = 1; i < argc; ++i) {
    fprintf(events, "%s%s", i == 1 ? " " : "|", argv[i]);
  }
  fputs("\n", events);
  fclose(events);
  int status = atoi(getenv("STAND_IN_PUBLISH_STATUS"));
  if (status != 0) {
    fputs("quorix-publish: stand-in failure\n", stderr);
  }
  return status;
}
EOF
if ! x86_64-w64-mingw32-g++ -static -o "$scratch/quorix-publish.exe" "$scratch/stand_in.cpp"; then
  echo "FAILED: cannot build the stand-in quorix-publish.exe (needs g++-mingw-w64-x86-64)" >&2
  exit 1
fi

loop=$source_dir/examples/runbbs.cmd
# run_loop NAME: runs runbbs.cmd (the one at $loop) with the settings in the environment, and
# those in $settings (VARIABLE=VALUE words); its status, standard output and standard error
# land in $scratch/NAME.*.
settings=
run_loop() {
  rm -f "$scratch/started" "$scratch/events" "$scratch"/repeat[0-9]*
  status=0
  # shellcheck disable=SC2086 # the settings are words
  env $settings timeout 120 "$wine" cmd /c "$(windows_path "$loop")" \
    >"$scratch/$1.out" 2>"$scratch/$1.err" || status=$?
  [ -s "$scratch/$1.out" ] && fail "$1: said on standard output: $(cat "$scratch/$1.out")"
  # The expected arguments of quorix-publish shortened to "publish".
  events=$(tr -d '\r' <"$scratch/events" |
    published=$published awk '$0 == ENVIRON["published"] { $0 = "publish" } 1' |
    paste -s -d ' ' -)
}

BBS_COMMAND="cmd /c $(windows_path "$scratch/bbs.cmd")"
BBS_USER_FILE='C:\My BBS\USER.BBS'
BBS_CALLERS_LOG='C:\My BBS\CALLERS.BBS'
BBS_WEB_FOLDER='C:\inetpub\wwwroot\bbs'
QUORIX_PUBLISH=$(windows_path "$scratch/quorix-publish.exe")
STAND_IN_EVENTS=$(windows_path "$scratch/events")
export BBS_COMMAND BBS_USER_FILE BBS_CALLERS_LOG BBS_WEB_FOLDER QUORIX_PUBLISH \
  STAND_IN_EVENTS STAND_IN_FIRST_EXIT STAND_IN_PUBLISH_STATUS
published='publish --utf8|--calls|1000|--board|My BBS|C:\My BBS\USER.BBS|C:\My BBS\CALLERS.BBS|C:\inetpub\wwwroot\bbs'

# A negative errorlevel reaches Linux as its low byte.
# name | BBS's first errorlevel | publish status | loop status | stderr says | events |
# settings
while IFS='|' read -r name STAND_IN_FIRST_EXIT STAND_IN_PUBLISH_STATUS want_status want_said \
  want_events settings; do
  run_loop "$name"
  [ "$status" -eq "$want_status" ] || fail "$name: exit status $status, not $want_status"
  [ "$events" = "$want_events" ] || fail "$name: events: $events; not $want_events"
  if [ -z "$want_said" ]; then
    [ -s "$scratch/$name.err" ] && fail "$name: said $(cat "$scratch/$name.err")"
  else
    tr -d '\r' <"$scratch/$name.err" | grep -q "$want_said" ||
      fail "$name: standard error lacks '$want_said': $(cat "$scratch/$name.err")"
  fi
done <<'EOF'
nightly|20|0|0||bbs 20 publish bbs 0
shut down|0|0|0||bbs 0
publish fails|20|1|0|quorix-publish ended with errorlevel 1; starting the BBS again|bbs 20 publish bbs 0
BBS fails|1|0|1|the BBS ended with errorlevel 1; not starting it again|bbs 1
errorlevel 21|21|0|21|errorlevel 21; not starting|bbs 21
errorlevel -1|-1|0|255|errorlevel -1; not starting|bbs -1
after a message|11|0|0||bbs 11 bbs 0
after echomail|12|0|0||bbs 12 bbs 0
an errorlevel beside them|13|0|13|the BBS ended with errorlevel 13; not starting it again|bbs 13
a message exit of its own|5|0|0||bbs 5 bbs 0|BBS_AFTER_EDIT_EXIT=5 BBS_AFTER_ECHOMAIL_EXIT=6 BBS_NIGHTLY_EXIT=30
an echomail exit of its own|6|0|0||bbs 6 bbs 0|BBS_AFTER_EDIT_EXIT=5 BBS_AFTER_ECHOMAIL_EXIT=6 BBS_NIGHTLY_EXIT=30
a nightly exit of its own|30|0|0||bbs 30 publish bbs 0|BBS_AFTER_EDIT_EXIT=5 BBS_AFTER_ECHOMAIL_EXIT=6 BBS_NIGHTLY_EXIT=30
the stock message exit not set|11|0|11|errorlevel 11; not starting|bbs 11|BBS_AFTER_EDIT_EXIT=5 BBS_AFTER_ECHOMAIL_EXIT=6 BBS_NIGHTLY_EXIT=30
the stock echomail exit not set|12|0|12|errorlevel 12; not starting|bbs 12|BBS_AFTER_EDIT_EXIT=5 BBS_AFTER_ECHOMAIL_EXIT=6 BBS_NIGHTLY_EXIT=30
the stock nightly exit not set|20|0|20|errorlevel 20; not starting|bbs 20|BBS_AFTER_EDIT_EXIT=5 BBS_AFTER_ECHOMAIL_EXIT=6 BBS_NIGHTLY_EXIT=30
EOF
settings=

# A BBS that ends at once with an errorlevel of the loop's, time after time:
# after so many quick exits running, the loop waits before each further
# start, saying so. Wine's clock (%TIME%) tells minutes, not seconds: a
# quick exit here is one within 120 seconds, so that a minute turning during
# a run cannot make it a long one; and the wait is 0 seconds but in one
# case, which waits 1.
# name | errorlevel | times | settings | waits said | stderr says | events
STAND_IN_PUBLISH_STATUS=0
BBS_COMMAND="cmd /c $(windows_path "$scratch/repeat.cmd")"
while IFS='|' read -r name STAND_IN_REPEATED_EXIT STAND_IN_REPEATS settings want_waits want_said \
  want_events; do
  export STAND_IN_REPEATED_EXIT STAND_IN_REPEATS
  run_loop "$name"
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  [ "$events" = "$want_events" ] || fail "$name: events: $events; not $want_events"
  waits=$(grep -c 'before starting it again' "$scratch/$name.err")
  [ "$waits" -eq "$want_waits" ] || fail "$name: $waits waits said, not $want_waits: $(cat "$scratch/$name.err")"
  if [ -n "$want_said" ]; then
    tr -d '\r' <"$scratch/$name.err" | grep -q "$want_said" ||
      fail "$name: standard error lacks '$want_said': $(cat "$scratch/$name.err")"
  fi
done <<'EOF'
ends at once every time|20|4|BBS_QUICK_EXIT_SECONDS=120 BBS_RESTART_PAUSE=0|2|within 120 seconds of starting 4 times running, this time with errorlevel 20 (is an event or exit firing at every start?); waiting 0 seconds|bbs 20 publish bbs 20 publish bbs 20 publish bbs 20 publish bbs 0
fewer quick exits than the setting|20|2|BBS_QUICK_EXIT_SECONDS=120 BBS_RESTART_PAUSE=0|0||bbs 20 publish bbs 20 publish bbs 0
no run counted quick|20|4|BBS_QUICK_EXIT_SECONDS=0|0||bbs 20 publish bbs 20 publish bbs 20 publish bbs 20 publish bbs 0
the wait itself|20|1|BBS_QUICK_EXIT_SECONDS=120 BBS_QUICK_EXITS=1 BBS_RESTART_PAUSE=1|1|starting 1 times running, this time with errorlevel 20 .*waiting 1 seconds before starting it again|bbs 20 publish bbs 0
a message exit at every start|11|4|BBS_QUICK_EXIT_SECONDS=120 BBS_RESTART_PAUSE=0|2|within 120 seconds of starting 4 times running, this time with errorlevel 11 .*waiting 0 seconds|bbs 11 bbs 11 bbs 11 bbs 11 bbs 0
an echomail exit at every start|12|3|BBS_QUICK_EXIT_SECONDS=120 BBS_RESTART_PAUSE=0|1|within 120 seconds of starting 3 times running, this time with errorlevel 12 .*waiting 0 seconds|bbs 12 bbs 12 bbs 12 bbs 0
an exit of its own at every start|7|2|BBS_AFTER_ECHOMAIL_EXIT=7 BBS_QUICK_EXIT_SECONDS=120 BBS_QUICK_EXITS=1 BBS_RESTART_PAUSE=0|2|starting 2 times running, this time with errorlevel 7 .*waiting 0 seconds|bbs 7 bbs 7 bbs 0
EOF
settings=

# The board's name reaches quorix-publish.exe as one argument, whole: cmd
# takes neither its & nor its ^ nor its brackets inside the quotes. (Wine's
# cmd, unlike Windows's, reads a % in a variable's value as the start of
# another variable, so none is tried here.)
# case | BBS_NAME ("unset": not set) | the name given to quorix-publish.exe
STAND_IN_FIRST_EXIT=20
BBS_COMMAND="cmd /c $(windows_path "$scratch/bbs.cmd")"
while IFS='|' read -r name board want_board; do
  if [ "$board" = unset ]; then
    unset BBS_NAME
  else
    BBS_NAME=$board
    export BBS_NAME
  fi
  run_loop "$name"
  want_publish="publish --utf8|--calls|1000|--board|$want_board|C:\My BBS\USER.BBS|C:\My BBS\CALLERS.BBS|C:\inetpub\wwwroot\bbs"
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  got=$(tr -d '\r' <"$scratch/events" | sed -n 2p)
  [ "$got" = "$want_publish" ] || fail "$name: quorix-publish.exe given $got; not $want_publish"
done <<'EOF'
default name|unset|My BBS
spaces, kept as they are|  The  Sample   Board |  The  Sample   Board 
what cmd would take|Ann & Bob's ^Board^ (1) <2> !x!|Ann & Bob's ^Board^ (1) <2> !x!
EOF
unset BBS_NAME
BBS_COMMAND="cmd /c $(windows_path "$scratch/bbs.cmd")"

# Without QUORIX_PUBLISH, runbbs.cmd runs the quorix-publish.exe beside it,
# as in the unpacked zip, wherever that is.
cp "$loop" "$scratch/runbbs.cmd"
loop=$scratch/runbbs.cmd
STAND_IN_FIRST_EXIT=20
STAND_IN_PUBLISH_STATUS=0
unset QUORIX_PUBLISH
run_loop beside
[ "$status" -eq 0 ] || fail "beside: exit status $status"
[ "$events" = "bbs 20 publish bbs 0" ] || fail "beside: events: $events"
loop=$source_dir/examples/runbbs.cmd
export QUORIX_PUBLISH

if [ -z "$real_publish" ]; then
  echo "runbbs.cmd: no quorix-publish.exe given, its own cases skipped"
else
  # quorix-publish.exe itself on the samples: a good night publishes both
  # pages quietly; a missing user file keeps yesterday's page and is said.
  # The BBS starts again either way.
  STAND_IN_FIRST_EXIT=20
  QUORIX_PUBLISH=$(windows_path "$real_publish")
  BBS_CALLERS_LOG=$(windows_path "$samples/callers.bbs")
  mkdir "$scratch/web"
  BBS_WEB_FOLDER=$(windows_path "$scratch/web")

  BBS_USER_FILE=$(windows_path "$samples/user.bbs")
  BBS_NAME="Ann & Bob's Board"
  export BBS_NAME
  run_loop real
  unset BBS_NAME
  [ "$status" -eq 0 ] || fail "real: exit status $status"
  [ "$events" = "bbs 20 bbs 0" ] || fail "real: events: $events"
  [ -s "$scratch/real.err" ] && fail "real: said $(cat "$scratch/real.err")"
  grep -q 'User Listing' "$scratch/web/user.htm" || fail "real: no user.htm"
  grep -q 'Callers Log' "$scratch/web/callers.htm" || fail "real: no callers.htm"
  grep -qF "<title>Ann &amp; Bob's Board</title>" "$scratch/web/index.htm" ||
    fail "real: the front page not titled with the board's name"

  # A copy naming the board beyond ASCII, saved in the console's code page
  # as it says (CP437: wine's in this locale; \202 is é, \201 ü), titles
  # the front page with the name's own letters.
  LC_ALL=C sed "s/BBS_NAME=My BBS/BBS_NAME=$(printf 'Caf\202 Z\201rich')/" "$loop" >"$scratch/runbbs.cmd"
  loop=$scratch/runbbs.cmd
  settings=LC_ALL=C.UTF-8
  run_loop real-oem
  settings=
  loop=$source_dir/examples/runbbs.cmd
  [ "$status" -eq 0 ] || fail "real-oem: exit status $status"
  grep -qF "<title>Café Zürich</title>" "$scratch/web/index.htm" ||
    fail "real-oem: the front page not titled Café Zürich: $(grep -F '<title>' "$scratch/web/index.htm" | head -n 1)"

  printf 'yesterday' >"$scratch/web/user.htm"
  BBS_USER_FILE=$(windows_path "$scratch/missing.bbs")
  run_loop real-missing
  [ "$status" -eq 0 ] || fail "real-missing: exit status $status"
  [ "$events" = "bbs 20 bbs 0" ] || fail "real-missing: events: $events"
  tr -d '\r' <"$scratch/real-missing.err" | grep -q 'quorix-publish ended with errorlevel 1' ||
    fail "real-missing: $(cat "$scratch/real-missing.err")"
  [ "$(cat "$scratch/web/user.htm")" = yesterday ] || fail "real-missing: page replaced"
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "runbbs.cmd: publishes with the board's name on errorlevel 20, starts the BBS again after it and after 11 and 12, waits after quick exits, stops on any other"
