#!/bin/sh
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Builds the timer core fuzz target with clang and runs it for a bounded time.
#
#   run_fuzz.sh DURATION_SECONDS
#
# The build goes to $HORAVEL_FUZZ_BUILD_DIR, or $TMPDIR/horavel-core-fuzz
# (/tmp when TMPDIR is unset). $HORAVEL_FUZZ_CXX picks the compiler (clang++);
# HORAVEL_WERROR=ON makes its warnings errors.
# Exits non-zero if the build fails or the fuzzer finds anything; a crashing
# input is left under <build dir>/artifacts.
set -eu

if [ $# -ne 1 ] || ! [ "$1" -gt 0 ] 2>/dev/null; then
    echo "usage: $0 DURATION_SECONDS" >&2
    exit 2
fi
duration=$1

here=$(cd "$(dirname "$0")" && pwd)
build=${HORAVEL_FUZZ_BUILD_DIR:-${TMPDIR:-/tmp}/horavel-core-fuzz}
cxx=${HORAVEL_FUZZ_CXX:-clang++}

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" \
    -DHORAVEL_WERROR="${HORAVEL_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j2

# A fresh corpus each run: libFuzzer adds what it finds to the first
# directory, the seeds stay in the second.
corpus=$build/corpus
seeds=$build/seeds
artifacts=$build/artifacts
rm -rf "$corpus" "$seeds" "$artifacts"
mkdir -p "$corpus" "$seeds" "$artifacts"

n=0
seed() {
    n=$((n + 1))
    printf '%b' "$1" >"$seeds/seed$n"
}
seed '0'
seed ' 7'
seed '007'
seed '-5'
seed '$1A'
seed 'x1a'
seed '0X1A'
seed '$FFFFFFFF'
seed '-$80000000'
seed '$000000001'
seed '2147483647'
seed '-2147483648'
seed '2147483648'
seed '1.5'
seed '- 5'
seed '0\n1\n5'
seed '1\n-30\n0'
seed '596523\n14\n7'
seed '-596523\n-14\n-9'

status=0
"$build/timer_core_fuzzer" \
    -max_total_time="$duration" \
    -max_len=64 \
    -timeout=10 \
    -print_final_stats=1 \
    -artifact_prefix="$artifacts/" \
    "$corpus" "$seeds" || status=$?

if [ "$status" -ne 0 ] || [ -n "$(ls -A "$artifacts")" ]; then
    echo "fuzzing found a problem (exit $status); inputs in $artifacts:" >&2
    ls -l "$artifacts" >&2
    exit 1
fi
echo "fuzzing ran ${duration}s with no findings"
