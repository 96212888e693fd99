#!/usr/bin/env bash
# The static checks CI runs: clang-format (the committed .clang-format),
# clang-tidy (the committed .clang-tidy, warnings as errors) and cppcheck,
# over the project's own sources, fuzz targets included; shellcheck over the
# scripts.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "== clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

# Configuring is enough to write compile_commands.json.
cmake --preset dev >/dev/null
cmake --preset fuzz >/dev/null

echo "== clang-tidy"
run-clang-tidy -p build/dev -j "$(nproc)" -quiet >build/clang-tidy.log 2>&1 ||
  { grep -E 'warning:|error:' build/clang-tidy.log; exit 1; }
run-clang-tidy -p build/fuzz -j "$(nproc)" -quiet "$PWD/fuzz/" >>build/clang-tidy.log 2>&1 ||
  { grep -E 'warning:|error:' build/clang-tidy.log; exit 1; }

echo "== cppcheck"
for build in build/dev build/fuzz; do
  cppcheck --project="$build/compile_commands.json" --library=googletest --library=posix \
    --enable=warning,performance,portability --error-exitcode=1 --inline-suppr --quiet \
    --suppress=missingIncludeSystem
done
echo "== shellcheck"
mapfile -t scripts < <(git ls-files '*.sh' .ci/run debian/tests/installed-programs)
shellcheck "${scripts[@]}"
echo "static checks: clean"
