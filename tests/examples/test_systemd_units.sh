#!/bin/sh
# The examples' systemd units as systemd-analyze verify reads them, named
# where the install puts quorix-publish (here: the built one), each unit
# with the ones it starts; the path unit watching the callers log that its
# service publishes, by PathChanged= alone. Skipped (77) without
# systemd-analyze.
#   test_systemd_units.sh SOURCE_DIR QUORIX_PUBLISH
set -u
source_dir=$1
publish=$2
if ! command -v systemd-analyze >/dev/null 2>&1; then
  echo "systemd-analyze not found (Debian: systemd): skipped"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  printf "FAILED: %s\n" "$*" >&2
  failures=$((failures + 1))
}

bindir=$(cd "$(dirname "$publish")" && pwd)
[ "$(basename "$publish")" = quorix-publish ] || ln -s "$publish" "$scratch/quorix-publish"
[ "$(basename "$publish")" = quorix-publish ] || bindir=$scratch
units="quorix-nightly.service quorix-nightly.timer quorix-publish.service quorix-publish.path
quorix-publish.timer"
for unit in $units; do
  sed "s|@CMAKE_INSTALL_FULL_BINDIR@|$bindir|g" "$source_dir/examples/$unit" >"$scratch/$unit"
done

# Each on its own, so a complaint names its unit; verify also loads the
# units it starts, from the same folder.
for unit in $units; do
  if ! (cd "$scratch" && systemd-analyze verify --man=no "./$unit") >"$scratch/said" 2>&1 ||
    [ -s "$scratch/said" ]; then
    fail "$unit: systemd-analyze verify says: $(cat "$scratch/said")"
  fi
done

path_unit=$scratch/quorix-publish.path
grep -q '^PathExists' "$path_unit" && fail "quorix-publish.path: PathExists= fires as long as the file is there"
grep -Eq '^(PathModified|DirectoryNotEmpty)' "$path_unit" && fail "quorix-publish.path: watches other than PathChanged="
# The service's callers log, the argument before the web folder.
callers_log=$(sed -n 's/^ExecStart=.* \([^ ]*\) [^ ]*$/\1/p' "$scratch/quorix-publish.service")
grep -qx "PathChanged=$callers_log" "$path_unit" ||
  fail "quorix-publish.path does not watch the service's callers log $callers_log"
system_folder=$(dirname "$callers_log")
grep -Eqx "PathChanged=$system_folder/active[0-9a-f]{2}\.bbs" "$path_unit" ||
  fail "quorix-publish.path watches no node's active file in $system_folder"
grep -q '^Unit=quorix-publish.service$' "$path_unit" || fail "quorix-publish.path starts another unit"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "systemd units: systemd-analyze verify finds nothing; the path unit watches the service's callers log and the nodes' active files"
