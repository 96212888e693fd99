#!/bin/sh
# Runs examples/runbbs.cmd under wine against a stand-in BBS (a batch file
# ending with a chosen errorlevel at its first start and with 0 after; or a
# program ending with the errorlevels of a plan, one start at a time) and a
# stand-in quorix-publish.exe (both programs built here with mingw-w64); then,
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

# While try_row tries a row, its failures go to the file $row_failures.
row_failures=
fail() {
  if [ -n "$row_failures" ]; then
    printf "FAILED: %s\n" "$*" >>"$row_failures"
  else
    printf "FAILED: %s\n" "$*" >&2
    failures=$((failures + 1))
  fi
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
# A publishing held (the file "hold") waits until the BBS lets it go.
cat >"$scratch/stand_in.cpp" <<'EOF'
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>
int main(int argc, char **argv) {
  FILE *events = fopen(getenv("STAND_IN_EVENTS"), "a");
  fputs("publish", events);
  for (int i = 1; i < argc; ++i) {
    fprintf(events, "%s%s", i == 1 ? " " : "|", argv[i]);
  }
  fputs("\n", events);
  fclose(events);
  const std::string hold = std::string(getenv("STAND_IN_FOLDER")) + "\\hold";
  for (int tries = 0; tries < 600 && GetFileAttributesA(hold.c_str()) != INVALID_FILE_ATTRIBUTES;
       ++tries) {
    Sleep(50);
  }
  int status = atoi(getenv("STAND_IN_PUBLISH_STATUS"));
  if (status != 0) {
    fputs("quorix-publish: stand-in failure\n", stderr);
  }
  return status;
}
EOF
# The plan's BBS: each start takes the plan's first line, ERRORLEVEL, then p
# when the loop publishes apart after it (the next start waits for that
# publishing to begin, so that the order is the same in every run), or r to
# let a held publishing go on once the BBS has ended, or q to leave a
# request for a publishing that no worker took (as a call ending just as the
# worker finds none would) when it ends.
cat >"$scratch/plan_bbs.cpp" <<'EOF'
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
static bool exists(const std::string &path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
static std::string last_line(const std::string &path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  return last;
}
int main() {
  const std::string folder = getenv("STAND_IN_FOLDER");
  const std::string events = getenv("STAND_IN_EVENTS");
  const std::string want = folder + "\\want-publish";
  if (exists(want)) {
    DeleteFileA(want.c_str());
    int tries = 0;
    while (last_line(events).rfind("publish", 0) != 0 && ++tries < 600) Sleep(50);
  }
  std::ifstream plan_in(folder + "\\plan");
  std::string start, rest, line;
  std::getline(plan_in, start);
  while (std::getline(plan_in, line)) rest += line + "\n";
  plan_in.close();
  std::ofstream(folder + "\\plan") << rest;
  std::ofstream log(events, std::ios::app);
  if (start.empty()) {
    log << "bbs started past its plan\n";
    return 0;
  }
  const int status = atoi(start.c_str());
  log << "bbs " << status << "\n";
  log.close();
  if (start.find('p') != std::string::npos) std::ofstream(want) << "";
  if (start.find('r') != std::string::npos) DeleteFileA((folder + "\\hold").c_str());
  if (start.find('q') != std::string::npos) std::ofstream(std::string(getenv("BBS_STATE")) + "\\again") << "";
  return status;
}
EOF
if ! x86_64-w64-mingw32-g++ -static -o "$scratch/quorix-publish.exe" "$scratch/stand_in.cpp" ||
  ! x86_64-w64-mingw32-g++ -static -o "$scratch/bbs.exe" "$scratch/plan_bbs.cpp"; then
  echo "FAILED: cannot build the stand-ins (needs g++-mingw-w64-x86-64)" >&2
  exit 1
fi

loop=$source_dir/examples/runbbs.cmd
# run_loop NAME: runs runbbs.cmd (the one at $loop) with the settings in the environment, and
# those in $settings (VARIABLE=VALUE words); its status, standard output and standard error
# land in $scratch/NAME.*.
settings=
run_loop() {
  rm -f "$scratch/started" "$scratch/events" "$scratch"/repeat[0-9]* "$scratch/runbbs.log" \
    "$scratch/want-publish"
  status=0
  # shellcheck disable=SC2086 # the settings are words
  env $settings timeout 120 "$wine" cmd /c "$(windows_path "$loop")" \
    >"$scratch/$1.out" 2>"$scratch/$1.err" || status=$?
  [ -s "$scratch/$1.out" ] && fail "$1: said on standard output: $(cat "$scratch/$1.out")"
  # The expected arguments of quorix-publish shortened to "publish".
  events=$(tr -d '\r' <"$scratch/events" |
    published=$published awk '$0 == ENVIRON["published"] { $0 = "publish" } 1' |
    paste -s -d ' ' -)
  # The log file's lines without their date and time.
  logged=
  if [ -e "$scratch/runbbs.log" ]; then
    logged=$(tr -d '\r' <"$scratch/runbbs.log" | sed 's/^.* runbbs: /runbbs: /')
  fi
}

BBS_COMMAND="cmd /c $(windows_path "$scratch/bbs.cmd")"
BBS_USER_FILE='C:\My BBS\USER.BBS'
BBS_CALLERS_LOG='C:\My BBS\CALLERS.BBS'
BBS_WEB_FOLDER='C:\inetpub\wwwroot\bbs'
QUORIX_PUBLISH=$(windows_path "$scratch/quorix-publish.exe")
STAND_IN_EVENTS=$(windows_path "$scratch/events")
STAND_IN_FOLDER=$(windows_path "$scratch")
BBS_LOG_FILE=$(windows_path "$scratch/runbbs.log")
export BBS_COMMAND BBS_USER_FILE BBS_CALLERS_LOG BBS_WEB_FOLDER QUORIX_PUBLISH \
  STAND_IN_EVENTS STAND_IN_FOLDER STAND_IN_FIRST_EXIT STAND_IN_PUBLISH_STATUS BBS_LOG_FILE
published='publish --utf8|--calls|1000|--board|My BBS|C:\My BBS\USER.BBS|C:\My BBS\CALLERS.BBS|C:\inetpub\wwwroot\bbs'
own='BBS_AFTER_CALL_EXIT=7 BBS_AFTER_LOCAL_EXIT=8 BBS_AFTER_EDIT_EXIT=9 BBS_AFTER_ECHOMAIL_EXIT=10 BBS_NIGHTLY_EXIT=30'

# check_row NAME WANT_STATUS WANT_SAID WANT_EVENTS: the run of run_loop NAME
# against what the row wants; what the loop said on the console also in its
# log file.
check_row() {
  [ "$status" -eq "$2" ] || fail "$1: exit status $status, not $2"
  [ "$events" = "$4" ] || fail "$1: events: $events; not $4; logged: $logged"
  if [ -z "$3" ]; then
    [ -s "$scratch/$1.err" ] && fail "$1: said $(cat "$scratch/$1.err")"
  else
    tr -d '\r' <"$scratch/$1.err" | grep -q "$3" ||
      fail "$1: standard error lacks '$3': $(cat "$scratch/$1.err")"
  fi
  tr -d '\r' <"$scratch/$1.err" | grep '^runbbs: ' | while IFS= read -r line; do
    printf '%s\n' "$logged" | grep -qxF "$line" || echo "$line"
  done >"$scratch/not-logged"
  [ -s "$scratch/not-logged" ] && fail "$1: said but not in the log file: $(cat "$scratch/not-logged")"
}

# try_row NAME WANT_STATUS WANT_SAID WANT_EVENTS [WANT_WAITS]: run_loop NAME
# with the plan $row_plan (its starts as words, when set) and the file
# "hold" made (when $row_hold is set), each afresh; checked by check_row,
# and the waits said counted when WANT_WAITS is given. A row that fails is
# tried again, three tries in all: wine on a busy machine now and then fails
# to start a program ("Application could not be started"), and what that
# program would have done is missing. A row passing on a later try says what
# its first try did.
row_plan=
row_hold=
try_row() {
  try=1
  first_try=
  while :; do
    row_failures=$scratch/row-failures
    : >"$row_failures"
    [ -z "$row_plan" ] || echo "$row_plan" | tr ' ' '\n' >"$scratch/plan"
    [ -z "$row_hold" ] || : >"$scratch/hold"
    run_loop "$1"
    check_row "$1" "$2" "$3" "$4"
    if [ -n "${5:-}" ]; then
      waits=$(grep -c 'before starting it again' "$scratch/$1.err")
      [ "$waits" -eq "$5" ] || fail "$1: $waits waits said, not $5"
    fi
    row_failures=
    [ -s "$scratch/row-failures" ] || break
    [ -n "$first_try" ] || first_try=$(cat "$scratch/row-failures")
    if [ "$try" -eq 3 ]; then
      cat "$scratch/row-failures" >&2
      failures=$((failures + 1))
      return
    fi
    try=$((try + 1))
  done
  if [ -n "$first_try" ]; then
    printf 'NOTE: "%s" passed on try %s; its first try (not a failure of the suite):\n' "$1" "$try"
    printf '%s\n' "$first_try" | sed 's/^FAILED: /  /'
  fi >&2
}

# The batch-file BBS, run by cmd /c: its first start ends with the row's
# errorlevel. A negative errorlevel reaches Linux as its low byte.
# name | BBS's first errorlevel | publish status | loop status | stderr says | events
while IFS='|' read -r name STAND_IN_FIRST_EXIT STAND_IN_PUBLISH_STATUS want_status want_said \
  want_events; do
  try_row "$name" "$want_status" "$want_said" "$want_events"
done <<'EOF'
nightly|20|0|0||bbs 20 publish bbs 0
shut down|0|0|0||bbs 0
publish fails|20|1|0|quorix-publish ended with errorlevel 1; starting the BBS again|bbs 20 publish bbs 0
BBS fails|1|0|1|the BBS ended with errorlevel 1; not starting it again|bbs 1
errorlevel 21|21|0|21|errorlevel 21; not starting|bbs 21
errorlevel -1|-1|0|255|errorlevel -1; not starting|bbs -1
EOF

# The plan's BBS. Wine's clock (%TIME%) tells minutes, not seconds: a quick
# exit here is one within 120 seconds, so that a minute turning during a run
# cannot make it a long one; and the wait is 0 seconds but in one case,
# which waits 1. Runs here take no time: none is a quick exit unless the row
# says so.
# name | plan | publish status | loop status | stderr says | events | settings
BBS_COMMAND=$(windows_path "$scratch/bbs.exe")
BBS_QUICK_EXIT_SECONDS=0
export BBS_QUICK_EXIT_SECONDS
while IFS='|' read -r name plan STAND_IN_PUBLISH_STATUS want_status want_said want_events \
  settings; do
  row_plan=$plan
  settings=$(echo "$settings" | sed "s/OWN/$own/")
  # The waits are no events; they are said.
  want_waits=$(echo "$want_events" | grep -o wait | wc -l)
  try_row "$name" "$want_status" "$want_said" "$(echo "$want_events" | sed 's/ wait//g')" \
    "$want_waits"
done <<'EOF'
after a call|5p 0|0|0||bbs 5 publish bbs 0
after a local logon|6p 0|0|0||bbs 6 publish bbs 0
after a message|11p 0|0|0||bbs 11 publish bbs 0
after echomail|12p 0|0|0||bbs 12 publish bbs 0
calls through a night|5p 11p 6p 12p 20 12p 5p 0|0|0||bbs 5 publish bbs 11 publish bbs 6 publish bbs 12 publish bbs 20 publish bbs 12 publish bbs 5 publish bbs 0
calls, publish failing|5p 20 11p 0|1|0|quorix-publish ended with errorlevel 1; starting the BBS again|bbs 5 publish bbs 20 publish bbs 11 publish bbs 0
an unknown errorlevel after a call|5p 13|0|13|the BBS ended with errorlevel 13; not starting it again|bbs 5 publish bbs 13
a request no worker took|0q|0|0||bbs 0 publish
errorlevels beside them|4|0|4|errorlevel 4; not starting|bbs 4
exits of its own|7p 8p 9p 10p 30 9p 0|0|0||bbs 7 publish bbs 8 publish bbs 9 publish bbs 10 publish bbs 30 publish bbs 9 publish bbs 0|OWN
the stock call exit not set|7p 5|0|5|errorlevel 5; not starting|bbs 7 publish bbs 5|OWN
the stock local exit not set|8p 6|0|6|errorlevel 6; not starting|bbs 8 publish bbs 6|OWN
the stock message exit not set|9p 11|0|11|errorlevel 11; not starting|bbs 9 publish bbs 11|OWN
the stock echomail exit not set|10p 12|0|12|errorlevel 12; not starting|bbs 10 publish bbs 12|OWN
the stock nightly exit not set|30 20|0|20|errorlevel 20; not starting|bbs 30 publish bbs 20|OWN
ends at once every time|20 20 20 20 0|0|0|within 120 seconds of starting 4 times running, this time with errorlevel 20 (is an event or exit firing at every start?); waiting 0 seconds|bbs 20 publish bbs 20 publish bbs 20 publish wait bbs 20 publish wait bbs 0|BBS_QUICK_EXIT_SECONDS=120 BBS_RESTART_PAUSE=0
fewer quick exits than the setting|20 20 0|0|0||bbs 20 publish bbs 20 publish bbs 0|BBS_QUICK_EXIT_SECONDS=120 BBS_RESTART_PAUSE=0
no run counted quick|20 20 20 20 0|0|0||bbs 20 publish bbs 20 publish bbs 20 publish bbs 20 publish bbs 0|BBS_QUICK_EXIT_SECONDS=0
the wait itself|20 0|0|0|starting 1 times running, this time with errorlevel 20 .*waiting 1 seconds before starting it again|bbs 20 publish wait bbs 0|BBS_QUICK_EXIT_SECONDS=120 BBS_QUICK_EXITS=1 BBS_RESTART_PAUSE=1
a call exit at every start|5p 5p 5p 5p 0|0|0|within 120 seconds of starting 4 times running, this time with errorlevel 5 .*waiting 0 seconds|bbs 5 publish bbs 5 publish bbs 5 publish wait bbs 5 publish wait bbs 0|BBS_QUICK_EXIT_SECONDS=120 BBS_RESTART_PAUSE=0
an echomail exit at every start|12p 12p 12p 0|0|0|within 120 seconds of starting 3 times running, this time with errorlevel 12 .*waiting 0 seconds|bbs 12 publish bbs 12 publish bbs 12 publish wait bbs 0|BBS_QUICK_EXIT_SECONDS=120 BBS_RESTART_PAUSE=0
an exit of its own at every start|10p 10p 0|0|0|starting 2 times running, this time with errorlevel 10 .*waiting 0 seconds|bbs 10 publish wait bbs 10 publish wait bbs 0|OWN BBS_QUICK_EXIT_SECONDS=120 BBS_QUICK_EXITS=1 BBS_RESTART_PAUSE=0
EOF
settings=

# A publishing still running when the next calls end: the BBS is started
# again at once each time, and one more run waits, whatever the number of
# calls ending meanwhile; the loop waits for it before it ends.
# name | plan (the first publishing held until the r) | events
STAND_IN_PUBLISH_STATUS=0
row_hold=yes
while IFS='|' read -r name row_plan want_events; do
  try_row "$name" 0 "" "$want_events"
done <<'EOF'
calls during a publishing|5p 5 6 11 12 0r|bbs 5 publish bbs 5 bbs 6 bbs 11 bbs 12 bbs 0 publish
one call during a publishing|5p 5 0r|bbs 5 publish bbs 5 bbs 0 publish
a night during a publishing|5p 20r 0|bbs 5 publish bbs 20 publish bbs 0
EOF
row_hold=
rm -f "$scratch/hold"

# Your own after-call command: called after each call, with the errorlevel
# in BBS_ERRORLEVEL, before the publishing and the next start; not at
# night; a failed one is said and the BBS starts again. (Wine's call gives
# errorlevel 1 for a batch file's exit /b of any other, so 1 is tried.)
printf '%s\r\n' '@echo off' \
  '>>"%STAND_IN_EVENTS%" echo after-call %BBS_ERRORLEVEL%' \
  'exit /b %STAND_IN_COMMAND_STATUS%' >"$scratch/after-call.cmd"
BBS_AFTER_CALL_COMMAND=$(windows_path "$scratch/after-call.cmd")
export BBS_AFTER_CALL_COMMAND STAND_IN_COMMAND_STATUS
# name | plan | the command's status | stderr says | events
while IFS='|' read -r name row_plan STAND_IN_COMMAND_STATUS want_said want_events; do
  try_row "$name" 0 "$want_said" "$want_events"
done <<'EOF'
the operator's command|5p 20 12p 6p 0|0||bbs 5 after-call 5 publish bbs 20 publish bbs 12 after-call 12 publish bbs 6 after-call 6 publish bbs 0
the operator's command failing|11p 0|1|the after-call command ended with errorlevel 1; starting the BBS again|bbs 11 after-call 11 publish bbs 0
EOF
unset BBS_AFTER_CALL_COMMAND
row_plan=

# A publishing after a call that fails goes to the log file alone, with what
# quorix-publish.exe said; nothing on the console, where the BBS is.
STAND_IN_PUBLISH_STATUS=1
printf '5p\n0\n' >"$scratch/plan"
run_loop "publishing fails"
check_row "publishing fails" 0 "" "bbs 5 publish bbs 0"
want_log='runbbs: quorix-publish ended with errorlevel 1 after a call; the pages stay as they were:
quorix-publish: stand-in failure'
[ "$logged" = "$want_log" ] || fail "publishing fails: the log file holds $logged"
# Its lines begin with the date and time.
grep -q '^[^ ].* [ 0-9]*:[0-9][0-9].* runbbs: ' "$scratch/runbbs.log" ||
  fail "publishing fails: no date and time in $(cat "$scratch/runbbs.log")"
# The loop's own folder is gone.
left=$(find "$WINEPREFIX/drive_c/users" -maxdepth 5 -name 'runbbs-*')
[ -z "$left" ] || fail "publishing fails: the loop's folder stays: $left"
BBS_COMMAND="cmd /c $(windows_path "$scratch/bbs.cmd")"
unset BBS_QUICK_EXIT_SECONDS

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

# The board's addresses, each its own --address in order, and the system
# folder, given when set.
# case | BBS_ADDRESS_1 | BBS_ADDRESS_2 | BBS_SYSTEM_FOLDER | the options before the files
while IFS='|' read -r name first second folder want_options; do
  unset BBS_ADDRESS_1 BBS_ADDRESS_2 BBS_SYSTEM_FOLDER
  [ -z "$first" ] || export BBS_ADDRESS_1="$first"
  [ -z "$second" ] || export BBS_ADDRESS_2="$second"
  [ -z "$folder" ] || export BBS_SYSTEM_FOLDER="$folder"
  run_loop "$name"
  want_publish="publish --utf8|--calls|1000|--board|My BBS${want_options:+|$want_options}|C:\My BBS\USER.BBS|C:\My BBS\CALLERS.BBS|C:\inetpub\wwwroot\bbs"
  got=$(tr -d '\r' <"$scratch/events" | sed -n 2p)
  [ "$got" = "$want_publish" ] || fail "$name: quorix-publish.exe given $got; not $want_publish"
done <<'EOF'
neither||||
two addresses|telnet://bbs.example.org:23|https://example.org/t?a=1&b=2||--address|telnet://bbs.example.org:23|--address|https://example.org/t?a=1&b=2
the system folder|||C:\My BBS|--system-folder|C:\My BBS
EOF
unset BBS_ADDRESS_1 BBS_ADDRESS_2 BBS_SYSTEM_FOLDER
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

  # The route the header gives instead: the file kept ASCII, the name in
  # the environment, which reaches quorix-publish.exe whole.
  BBS_NAME='Café Zürich, Ålesund'
  export BBS_NAME
  settings=LC_ALL=C.UTF-8
  run_loop real-environment
  settings=
  unset BBS_NAME
  [ "$status" -eq 0 ] || fail "real-environment: exit status $status"
  grep -qF "<title>Café Zürich, Ålesund</title>" "$scratch/web/index.htm" ||
    fail "real-environment: the front page titled $(grep -F '<title>' "$scratch/web/index.htm" | head -n 1)"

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
echo "runbbs.cmd: publishes apart after each call (5, 6, 11, 12), one run waiting at most, failures in its log file; the operator's command first; publishes on 20; waits after quick exits, stops on any other"
