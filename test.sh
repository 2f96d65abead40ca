#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything and runs the whole test suite
# through CTest. `./test.sh --sanitize` does the same in a second build with
# AddressSanitizer and UndefinedBehaviorSanitizer, failing on any finding.
# `./test.sh --tsan` builds the sound player's tests with ThreadSanitizer
# and runs them (ctest -R '^sound_'), failing on any race it finds. All
# treat compiler warnings as errors (HORAVEL_WERROR).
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
elif [ "${1:-}" = "--tsan" ]; then
  # The player's threads are all in horavel_sound; Qt and SDL are not built
  # for ThreadSanitizer, so only the toolkit-free sound tests run here.
  ./scripts/install-deps.sh
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHORAVEL_WERROR=ON \
    -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
  cmake --build build-tsan -j"$(nproc)" --target horavel_sound_test
  cd build-tsan
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:${TSAN_OPTIONS:-}" \
    ctest --output-on-failure -j"$(nproc)" -R '^sound_'
  exit
fi

./scripts/install-deps.sh
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
