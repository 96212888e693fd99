#!/bin/sh
# Runs examples/quorix-nightly.sh against the built programs: quiet and
# published on the bundled samples (in UTF-8 when asked), loud and with
# yesterday's page kept when a data file is missing.
#   test_nightly_wrapper.sh ROSTRIX CALTRIX SOURCE_DIR
set -eu
ROSTRIX=$1
CALTRIX=$2
source_dir=$3
export ROSTRIX CALTRIX
wrapper=$source_dir/examples/quorix-nightly.sh
samples=$source_dir/sample_data
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# A good night: nothing said, exit 0, both pages published, nothing left over.
mkdir "$scratch/web"
if ! sh "$wrapper" "$samples/user.bbs" "$samples/callers.bbs" "$scratch/web" \
  >"$scratch/out" 2>&1; then
  fail "samples: exit status $?"
fi
[ -s "$scratch/out" ] && fail "samples: said $(cat "$scratch/out")"
grep -q 'User Listing' "$scratch/web/user.htm" || fail "samples: no user.htm"
grep -q 'Callers Log' "$scratch/web/callers.htm" || fail "samples: no callers.htm"
[ "$(find "$scratch/web" -type f | wc -l)" -eq 2 ] || fail "samples: files left over"

# In UTF-8: the CP437 letters of the samples become UTF-8 letters.
if ! sh "$wrapper" --utf8 "$samples/user.bbs" "$samples/callers.bbs" "$scratch/web" \
  >"$scratch/out" 2>&1; then
  fail "utf8: exit status $?"
fi
[ -s "$scratch/out" ] && fail "utf8: said $(cat "$scratch/out")"
grep -q 'Ren'"$(printf '\303\251')"'e Lef'"$(printf '\303\250')"'bvre' "$scratch/web/user.htm" ||
  fail "utf8: no Renée Lefèbvre in user.htm"
grep -q 'J'"$(printf '\303\274')"'rgen M'"$(printf '\303\274')"'ller' "$scratch/web/callers.htm" ||
  fail "utf8: no Jürgen Müller in callers.htm"

# A missing user file: said on standard error, exit 1, yesterday's user page
# kept, the callers page still made.
printf 'yesterday\r\n' >"$scratch/web/user.htm"
status=0
sh "$wrapper" "$scratch/missing.bbs" "$samples/callers.bbs" "$scratch/web" \
  >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 1 ] || fail "missing: exit status $status"
[ -s "$scratch/out" ] && fail "missing: said on standard output"
grep -q "user.htm not updated" "$scratch/err" || fail "missing: $(cat "$scratch/err")"
grep -q "Can't open user file" "$scratch/err" || fail "missing: no reason given"
[ "$(cat "$scratch/web/user.htm")" = "$(printf 'yesterday\r')" ] || fail "missing: page replaced"
grep -q 'Callers Log' "$scratch/web/callers.htm" || fail "missing: no callers.htm"
[ "$(find "$scratch/web" -type f | wc -l)" -eq 2 ] || fail "missing: files left over"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "nightly wrapper: quiet when well, loud when not, pages published whole"
