#!/usr/bin/env bash
# Runs each fuzz target for SECONDS (default 60) from the committed seeds.
# New inputs go to a scratch folder, so the seed corpus stays as committed;
# the folder is removed afterwards unless a target found a fault, whose
# input is then kept there and named.
# Usage: tools/run_fuzzers.sh [SECONDS]   (after: cmake --workflow --preset fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build/fuzz/fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for target in user_file_fuzzer callers_log_fuzzer code_page_fuzzer node_files_fuzzer; do
  mkdir -p "$scratch/$target"
  echo "== $target for ${seconds}s"
  status=0
  "$build/$target" -max_total_time="$seconds" -max_len=20000 -print_final_stats=1 \
    -artifact_prefix="$scratch/" "$scratch/$target" "fuzz/corpus/$target" \
    >"$scratch/$target.log" 2>&1 || status=$?
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::|INFO: seed corpus|==[0-9]+==|SUMMARY|unsound page|Done)' \
    "$scratch/$target.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$scratch/$target.log" >&2
    trap - EXIT  # keep the input that shows the fault
    echo "$target found a fault (exit $status); inputs:" >&2
    ls "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* 2>/dev/null >&2 || true
    exit 1
  fi
done
