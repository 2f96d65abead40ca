#!/usr/bin/env bash
# Builds the Debian package, build-package/horavel_<version>_<arch>.deb
# (Release, prefix /usr), with Debian's hardening flags from dpkg-buildflags,
# and prints its path last. The programs are stripped in the package.
#
# HORAVEL_JOBS sets the build's parallel jobs (default: the number of cores).
# HORAVEL_HOMEPAGE, when set, is the maker's homepage that the package and its
# metadata name (the CMake setting of the same name); without it they name none.
set -euo pipefail
cd "$(dirname "$0")/.."
build="build-package"
jobs=${HORAVEL_JOBS:-$(nproc)}

# Every hardening feature, immediate binding (bindnow) included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake reads no CPPFLAGS, so the preprocessor's (-D_FORTIFY_SOURCE) go in
# with the compiler's. Given on every configure, they (and the homepage) also
# replace what an earlier configure of this folder cached.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# The package holds the two programs only: CPack's install builds no other
# target (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY), and without the tests
# (BUILD_TESTING=OFF) the build needs none of their packages.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DBUILD_TESTING=OFF -DHORAVEL_WERROR=OFF \
  -DHORAVEL_HOMEPAGE="${HORAVEL_HOMEPAGE:-}" >/dev/null
cmake --build "$build" --target horavel_desk horavel_screen -j"$jobs"
rm -f "$build"/horavel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
shopt -s nullglob
debs=("$build"/horavel_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  echo "build-package: expected one horavel_*.deb in $build, found ${#debs[@]}" >&2
  exit 1
fi
echo "$PWD/${debs[0]}"
