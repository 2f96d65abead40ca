#!/usr/bin/env bash
# Builds Horavel for 64-bit Windows on Debian: installs what is missing,
# builds the Windows libraries once (cached outside the checkout, see
# scripts/windows/build-deps.sh), then the two programs, the zip and the
# installer, and prints where they are.
#
#   scripts/build-windows.sh          the programs, dist/*.zip and dist/*-setup-x64.exe
#   scripts/build-windows.sh --test   the same, then the Windows tests under Wine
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
warnings=()
[ "${HORAVEL_WERROR:-}" = ON ] && warnings=(-DHORAVEL_WERROR=ON)
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DHORAVEL_WINDOWS_PREFIXES="$prefix_list" \
  -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING="$run_tests" "${warnings[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cmake --build "$build" --target horavel_windows_dist

if [ "$run_tests" = ON ]; then
  (cd "$build" && ctest --output-on-failure -j"$(nproc)")
fi

echo
echo "Windows programs: $top/$build/bin/horavel_desk.exe, $top/$build/bin/horavel_screen.exe"
for f in dist/horavel-*-windows-x64.zip dist/horavel-*-setup-x64.exe; do
  [ -e "$f" ] && echo "$(basename "$f"): $top/$f"
done
