#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Builds the Debian source package and its binary packages from this
# checkout's HEAD with dpkg-buildpackage, in a clean system of the target
# release (scripts/debian-chroot.sh) after `apt-get build-dep` there, and
# prints the path of the .changes last.
#
#   scripts/build-package.sh [--release bookworm|trixie] [--arch amd64|arm64]
#                            [--nocheck] [--no-ccache] [--out DIR]
#
# The release defaults to this machine's own, the architecture to amd64;
# arm64 is cross-built with Debian's multiarch (dpkg --add-architecture inside
# the throwaway system only) and the cross and nocheck build profiles. Each
# release's build carries a version of its own, 2.0.0.1-1~deb12u1 for Debian
# 12 and 2.0.0.1-1~deb13u1 for 13, from an entry added on top of
# debian/changelog, so that an upgrade of the system moves to the newer
# release's build. --nocheck builds with the nocheck profile (the tests are
# neither built nor run); --no-ccache compiles everything afresh. The results
# go to DIR (default build-package/RELEASE-ARCH, emptied first).
#
# SOURCE_DATE_EPOCH is the commit's time: two builds of one commit give the
# same bytes (scripts/check-package.sh compares them). HORAVEL_JOBS sets the
# parallel jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

release=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
arch=amd64
nocheck=no
ccache=yes
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --release) release=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    --nocheck) nocheck=yes; shift ;;
    --no-ccache) ccache=no; shift ;;
    --out) out=$2; shift 2 ;;
    *) sed -n '7,10p' "$0" >&2; exit 2 ;;
  esac
done
case "$release" in
  bookworm) debian=12 ;;
  trixie) debian=13 ;;
  *) echo "build-package: unknown release '$release'" >&2; exit 2 ;;
esac
case "$arch" in amd64 | arm64) ;; *) echo "build-package: unknown architecture '$arch'" >&2; exit 2 ;; esac
out=${out:-build-package/$release-$arch}
jobs=${HORAVEL_JOBS:-$(nproc)}

git diff --quiet HEAD -- debian packaging CMakeLists.txt ||
  echo "build-package: building HEAD; uncommitted changes are left out" >&2
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH

name=$(dpkg-parsechangelog -l debian/changelog -S Source)
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
upstream=${version%-*}
release_version="$version~deb${debian}u1"
maintainer=$(dpkg-parsechangelog -l debian/changelog -S Maintainer)

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
tree="$out/$name-$upstream"

# The upstream tarball is the commit without debian/, dated as the commit.
git archive --format=tar --prefix="$name-$upstream/" HEAD -- . ':(exclude)debian' |
  gzip -9n >"$out/${name}_$upstream.orig.tar.gz"
git archive --format=tar --prefix="$name-$upstream/" HEAD | tar -x -C "$out"
{
  echo "$name ($release_version) $release; urgency=medium"
  echo
  echo "  * Built for Debian $debian ($release)."
  echo
  echo " -- $maintainer  $(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")"
  echo
  cat "$tree/debian/changelog"
} >"$tree/debian/changelog.new"
mv "$tree/debian/changelog.new" "$tree/debian/changelog"
touch -d "@$SOURCE_DATE_EPOCH" "$tree/debian/changelog"

options="parallel=$jobs"
profiles=""
build_dep=()
buildpackage=(-us -uc)
if [ "$arch" != amd64 ]; then
  profiles=cross,nocheck
  options="$options nocheck"
  build_dep=(-a "$arch")
  # The source package is the same as the native build's: binaries only.
  buildpackage+=(-a "$arch" -B)
elif [ "$nocheck" = yes ]; then
  profiles=nocheck
  options="$options nocheck"
  buildpackage+=(-F -sa)
else
  buildpackage+=(-F -sa)
fi
[ -z "$profiles" ] || { build_dep+=(-P "$profiles"); buildpackage+=(-P"$profiles"); }

echo "build-package: $name $release_version for $arch on Debian $debian${profiles:+, profiles $profiles}" >&2
"$top/scripts/debian-chroot.sh" run "$release" --bind "$out:/build" -- \
  /usr/bin/env SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" DEB_BUILD_OPTIONS="$options" \
  arch="$arch" ccache="$ccache" tree="$name-$upstream" \
  bash -c '
    set -euo pipefail
    if [ "$arch" != amd64 ]; then dpkg --add-architecture "$arch"; fi
    apt-get update -qq
    extra=()
    [ "$ccache" = no ] || extra+=(ccache)
    [ "$arch" = amd64 ] || extra+=("crossbuild-essential-$arch")
    [ ${#extra[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${extra[@]}" >/dev/null
    cd /build
    apt-get build-dep -y -qq "$@" "./$tree" >/dev/null
    if [ "$ccache" = yes ]; then export PATH=/usr/lib/ccache:$PATH; ccache -z >/dev/null; fi
    cd "/build/$tree"
    dpkg-buildpackage '"${buildpackage[*]}"'
    if [ "$ccache" = yes ]; then ccache -s | grep -Ei "hits|misses" | sed "s/^/ccache: /" >&2 || true; fi
  ' _ "${build_dep[@]}" 2>&1 | tee "$out/build.log" >&2
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || { echo "build-package: dpkg-buildpackage failed (the log: $out/build.log)" >&2; exit "$status"; }

changes=$(ls "$out"/*.changes)
echo "$changes"
