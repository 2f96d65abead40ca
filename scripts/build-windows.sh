#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Builds Horavel for 64-bit Windows on Debian: installs what is missing,
# builds the Windows libraries once (cached outside the checkout, see
# scripts/windows/build-deps.sh), then the two programs, the zip and the
# installer, and prints where they are.
#
#   scripts/build-windows.sh          the programs, and in build-windows/dist/ the zip,
#                                     the installer and their SHA256SUMS
#   scripts/build-windows.sh --test   the same, then the Windows tests under Wine
#
# The downloads of one commit are the same bytes on every machine with the
# same Debian packages: their dates are the commit's (SOURCE_DATE_EPOCH) and
# no path of the machine's is in them. With a packager's certificate
# set, the programs and the installer are signed (packaging/windows/sign.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"

run_tests=OFF
case "${1:-}" in
  "") ;;
  --test) run_tests=ON ;;
  *) echo "usage: scripts/build-windows.sh [--test]" >&2; exit 2 ;;
esac

./scripts/install-deps.sh --windows
mapfile -t prefixes < <(scripts/windows/build-deps.sh)
[ "${#prefixes[@]}" -gt 0 ] || { echo "the Windows libraries did not build" >&2; exit 1; }
prefix_list=$(IFS=';'; printf '%s' "${prefixes[*]}")

build=build-windows
# CMake keeps where it first found each library: a build made against other
# ones (new build options, another cache) starts afresh.
if [ -f "$build/CMakeCache.txt" ] &&
  ! grep -qxF "HORAVEL_WINDOWS_PREFIXES:STRING=$prefix_list" "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
# Every date in the programs and the downloads is the commit's.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 315532800)
export SOURCE_DATE_EPOCH
warnings=()
[ "${HORAVEL_WERROR:-}" = ON ] && warnings=(-DHORAVEL_WERROR=ON)
# Debian's ccache keeps what earlier builds compiled (~/.cache/horavel-ccache,
# CCACHE_DIR), for clones in any folder: no path of the checkout's reaches
# the compiler's output (-ffile-prefix-map), and paths under it are hashed
# relative to it. CCACHE_DISABLE=1 compiles everything afresh.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/horavel-ccache}
  export CCACHE_BASEDIR=$top
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DHORAVEL_WINDOWS_PREFIXES="$prefix_list" \
  -DCMAKE_BUILD_TYPE=Release \
  -DHORAVEL_SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" \
  -DBUILD_TESTING="$run_tests" "${warnings[@]}" "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cmake --build "$build" --target horavel_windows_dist

if [ "$run_tests" = ON ]; then
  (cd "$build" && ctest --output-on-failure -j"$(nproc)")
fi

echo
echo "Windows programs: $top/$build/bin/horavel_desk.exe, $top/$build/bin/horavel_screen.exe"
for f in "$build"/dist/horavel-*-windows-x64.zip "$build"/dist/horavel-*-setup-x64.exe "$build"/dist/SHA256SUMS; do
  if [ -e "$f" ]; then echo "$(basename "$f"): $top/$f"; fi
done
