#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything and runs the whole test suite
# through CTest. `./test.sh --sanitize` does the same, but for the fuzz
# test, in a second build with AddressSanitizer and
# UndefinedBehaviorSanitizer, failing on any finding.
# `./test.sh --tsan` builds the sound player's tests with ThreadSanitizer
# and runs them (ctest -R '^sound_'), failing on any race it finds. All
# treat compiler warnings as errors (HORAVEL_WERROR).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

# Debian's ccache keeps what earlier builds compiled, in
# ~/.cache/horavel-ccache (CCACHE_DIR), for clones in any folder: paths under
# the checkout are hashed relative to it, and the build folder's own path,
# which only the debug information names, is left out. CMake reads the
# launcher from the environment, so the fuzz target's own build has it too.
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/horavel-ccache}
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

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
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHORAVEL_WERROR=ON \
    -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
  cmake --build build-tsan -j"$(nproc)" --target horavel_sound_test
  cd build-tsan
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:${TSAN_OPTIONS:-}" \
    ctest --output-on-failure -j"$(nproc)" -R '^sound_'
  exit
fi

cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
# One test a core: with twice as many, the slow-files test saw the window
# wait 103 ms for a step (its bound is 100) on two cores.
if [ "$build" = build-sanitize ]; then
  # The fuzz target is a clang project of its own with the same sanitizers
  # in either build: the plain build's run already holds it.
  ctest --output-on-failure -j"$(nproc)" --label-exclude fuzz
else
  ctest --output-on-failure -j"$(nproc)"
fi
