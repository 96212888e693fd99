#!/usr/bin/env bash
# Builds the Windows programs and runs the end-to-end suite against them
# under wine, with the same fixtures and expectations as on Linux.
# Needs: g++-mingw-w64-x86-64 and wine64 (Debian packages).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset windows
cmake --preset dev >/dev/null
cmake --build --preset dev --target end_to_end_test

export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all
export PROGRAM_RUNNER=/usr/lib/wine/wine64
export ROSTRIX_PROGRAM="$PWD/build/windows/user_listing/ROSTRIX.exe"
export CALTRIX_PROGRAM="$PWD/build/windows/callers_log/CALTRIX.exe"
# The first start makes the wine prefix; do it before the timed cases.
"$PROGRAM_RUNNER" "$ROSTRIX_PROGRAM" >/dev/null 2>&1 || true
build/dev/tests/end_to_end/end_to_end_test --gtest_brief=1
