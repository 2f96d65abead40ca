#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite
# through CTest. `./test.sh --sanitize` does the same in a second build with
# AddressSanitizer and UndefinedBehaviorSanitizer, failing on any finding.
# Both treat compiler warnings as errors (HORAVEL_WERROR).
set -euo pipefail
cd "$(dirname "$0")"

build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHORAVEL_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  flags=(-DCMAKE_BUILD_TYPE=Debug -DHORAVEL_SANITIZE=ON -DHORAVEL_WERROR=ON)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
  # Leaks inside the system's graphics and font libraries are not ours.
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:${LSAN_OPTIONS:-}"
fi

./scripts/install-deps.sh
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
