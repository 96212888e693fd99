#!/usr/bin/env bash
# Cross-builds both programs for big-endian s390x and for 32-bit ARM (armhf),
# statically, and runs the end-to-end suite against each under qemu's user
# mode, with the same fixtures and expected bytes as on this machine. On
# armhf it also reads a sparse user file of over 4 GiB.
# Needs: g++-s390x-linux-gnu, g++-arm-linux-gnueabihf, qemu-user-static.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset dev >/dev/null
cmake --build --preset dev --target end_to_end_test

for host in s390x:qemu-s390x-static armhf:qemu-arm-static; do
  preset=${host%%:*}
  echo "== $preset, under ${host##*:}"
  cmake --workflow --preset "$preset"
  file "build/$preset/user_listing/ROSTRIX"
  export PROGRAM_RUNNER
  PROGRAM_RUNNER=$(command -v "${host##*:}")
  export ROSTRIX_PROGRAM="$PWD/build/$preset/user_listing/ROSTRIX"
  export CALTRIX_PROGRAM="$PWD/build/$preset/callers_log/CALTRIX"
  if [ "$preset" = armhf ]; then
    export QUORIX_LARGE_FILE=1
  else
    unset QUORIX_LARGE_FILE
  fi
  build/dev/tests/end_to_end/end_to_end_test --gtest_brief=1
done
