#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# The Debian package checked as a distribution checks it, for one release:
#
#   scripts/check-package.sh [--release bookworm|trixie]          amd64
#   scripts/check-package.sh [--release bookworm|trixie] --arm64  arm64
#
# amd64: builds the source and binary packages from a clean clone of HEAD with
# dpkg-buildpackage in a clean system of the release (scripts/build-package.sh:
# the tests run, ccache helps), builds them again from a second clean clone
# with the nocheck profile and without ccache and requires the same bytes;
# then, in a clean system of the release with that release's tools: lintian
# (--pedantic, experimental tags too; only the overrides in debian/, each
# with its reason), piuparts (install and purge) and autopkgtest
# (debian/tests: both programs start and count; search and names under
# zh_CN).
# arm64: cross-builds the same source with multiarch (scripts/build-package.sh
# --arch arm64), runs lintian on it, installs it with its arm64 libraries in
# a clean system where the architecture is added, and starts both programs
# under qemu-user on Xvfb (debian/tests/start-and-count) through a
# binfmt_misc of that system's own.
#
# The results stay in build-package/RELEASE-ARCH (the repository, scripts/
# make-repository.sh, is made from them). Each step prints its time. Needs
# root or sudo. HORAVEL_JOBS sets the builds' parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

release=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
arch=amd64
while [ $# -gt 0 ]; do
  case "$1" in
    --release) release=$2; shift 2 ;;
    --arm64) arch=arm64; shift ;;
    *) sed -n '3,4p' "$0" >&2; exit 2 ;;
  esac
done
case "$release" in bookworm) debian=12 ;; trixie) debian=13 ;; *) echo "unknown release $release" >&2; exit 2 ;; esac

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }
started=$SECONDS
step_start=$SECONDS
step() {
  [ -z "${step_name:-}" ] || printf '[check-package %s-%s] %s: %d s\n' "$release" "$arch" "$step_name" $((SECONDS - step_start))
  step_name=$1 step_start=$SECONDS
  [ -z "$step_name" ] || printf '[check-package %s-%s] %s\n' "$release" "$arch" "$step_name"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Both clones are of one commit, whatever is committed meanwhile.
commit=$(git rev-parse HEAD)
clone() { git clone -q --no-hardlinks "$top" "$1" && git -C "$1" checkout -q --detach "$commit"; }
out="$top/build-package/$release-$arch"
chroot_run() { "$top/scripts/debian-chroot.sh" run "$release" --bind "$out:/build" --bind "$top/scripts:/srv/scripts" "$@"; }

version=$(dpkg-parsechangelog -l debian/changelog -S Version)~deb${debian}u1
deb="$out/horavel_${version}_$arch.deb"

if [ "$arch" = amd64 ]; then
  step "build from a clean clone, with the tests"
  clone "$work/a"
  "$work/a/scripts/build-package.sh" --release "$release" --out "$out" >/dev/null 2>"$work/a.log" ||
    { tail -n 40 "$work/a.log" >&2; fail "dpkg-buildpackage"; exit 1; }
  grep -E '^ccache:|tests passed|tests failed' "$work/a.log" || true

  step "the same build from a second clean clone, nocheck profile, no ccache"
  clone "$work/b"
  "$work/b/scripts/build-package.sh" --release "$release" --nocheck --no-ccache --out "$work/b-out" \
    >/dev/null 2>"$work/b.log" || { tail -n 40 "$work/b.log" >&2; fail "the second dpkg-buildpackage"; exit 1; }
  for file in "$out"/*.deb "$out"/*.dsc "$out"/*.debian.tar.* "$out"/*.orig.tar.*; do
    name=${file##*/}
    if cmp -s "$file" "$work/b-out/$name"; then
      ok "$name: the same bytes"
    else
      fail "$name differs between the two builds"
      if [ "${name%.deb}" != "$name" ] && [ -f "$work/b-out/$name" ]; then
        mkdir -p "$work/x1" "$work/x2"
        dpkg-deb -R "$file" "$work/x1/$name" && dpkg-deb -R "$work/b-out/$name" "$work/x2/$name"
        diff -r "$work/x1/$name" "$work/x2/$name" | head -n 20 >&2 || true
      fi
    fi
  done

  # The release's own versions of the checkers, in a clean system of it.
  step "lintian, piuparts and autopkgtest in a clean $release system"
  changes=${deb%.deb}.changes
  base=$("$top/scripts/debian-chroot.sh" path "$release")
  chroot_run --bind "$base:/srv/base" -- env release="$release" changes="${changes##*/}" bash -c '
    set -uo pipefail
    cd /build
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends lintian piuparts autopkgtest >/dev/null
    failed=0
    t=$SECONDS
    /srv/scripts/run-lintian.sh "$release" "$changes" || failed=1
    echo "  ($((SECONDS - t)) s)"
    t=$SECONDS
    # piuparts copies the clean system of the release; the packages it
    # downloads are kept in the shared apt cache.
    piuparts --existing-chroot=/srv/base --distribution="$release" \
      --bindmount=/var/cache/apt/archives --no-eatmydata --warn-on-leftovers-after-purge \
      horavel_*_amd64.deb >piuparts.log 2>&1
    status=$?
    tail -n 3 piuparts.log | sed "s/^/  | /"
    if [ "$status" -eq 0 ]; then echo "ok: piuparts"; else echo "FAIL: piuparts (build-package/'"$release"'-amd64/piuparts.log)"; failed=1; fi
    echo "  ($((SECONDS - t)) s)"
    t=$SECONDS
    autopkgtest --quiet --env=HORAVEL_DISPLAY=261 "$changes" -- null >autopkgtest.log 2>&1
    status=$?
    sed -n "/^start-and-count\|^installed-metadata/p" autopkgtest.log | sed "s/^/  | /"
    if [ "$status" -eq 0 ]; then echo "ok: autopkgtest"; else tail -n 40 autopkgtest.log; echo "FAIL: autopkgtest (status $status)"; failed=1; fi
    echo "  ($((SECONDS - t)) s)"
    exit "$failed"
  ' || fail "the checkers (above)"
else
  step "cross-build for arm64 (cross and nocheck profiles)"
  clone "$work/a"
  "$work/a/scripts/build-package.sh" --release "$release" --arch arm64 --out "$out" >/dev/null 2>"$work/a.log" ||
    { tail -n 40 "$work/a.log" >&2; fail "dpkg-buildpackage -aarm64"; exit 1; }
  [ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "$deb is labelled $(dpkg-deb -f "$deb" Architecture)"
  file -b "$(dpkg-deb -c "$deb" >/dev/null; mkdir -p "$work/x"; dpkg-deb -x "$deb" "$work/x"; echo "$work/x/usr/libexec/horavel/horavel_desk")" |
    grep -q 'ARM aarch64' && ok "the programs are arm64 programs" || fail "the programs are not arm64 programs"

  step "lintian, and both programs under qemu-user on Xvfb"
  chroot_run --bind "$top/debian/tests:/srv/tests" -- env deb="${deb##*/}" changes="$(basename "${deb%.deb}.changes")" release="$release" bash -c '
    set -uo pipefail
    cd /build
    dpkg --add-architecture arm64
    apt-get update -qq
    # The package depends on qt6-translations-l10n, architecture all but not
    # Multi-Arch: foreign, which apt installs for an arm64 system but not for
    # arm64 packages on an amd64 one: its dependencies are installed by name
    # (the libraries for arm64) and that one dependency is forced.
    deps=()
    for dep in $(dpkg-deb -f "$deb" Depends | tr "," "\n" | sed "s/(.*//; s/|.*//; s/ //g"); do
      # Not through a pipe: with pipefail, grep -q ending at the first match
      # fails the pipe whenever apt-cache is still writing (SIGPIPE).
      if grep -q "^Architecture: all" <<<"$(apt-cache show "$dep" 2>/dev/null)"; then deps+=("$dep"); else deps+=("$dep:arm64"); fi
    done
    apt-get install -y -qq --no-install-recommends lintian qemu-user-static xvfb xauth xdotool x11-utils imagemagick \
      "${deps[@]}" >/dev/null 2>apt.log && dpkg --force-depends -i "$deb" >>apt.log 2>&1 ||
      { tail -n 20 apt.log; echo "FAIL: installing $deb"; exit 1; }
    failed=0
    /srv/scripts/run-lintian.sh "$release" "$changes" || failed=1
    # A binfmt_misc of this system own, in a user namespace: the host has none.
    line=$(sed "s|:/usr/libexec/qemu-binfmt/aarch64-binfmt-P:.*|:/usr/bin/qemu-aarch64-static:OPF|; s|:/usr/bin/qemu-aarch64-static:.*|:/usr/bin/qemu-aarch64-static:OPF|" \
      /usr/lib/binfmt.d/qemu-aarch64.conf)
    HORAVEL_DISPLAY=260 unshare -U -r -m bash -c "
      mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc &&
      echo \"\$1\" >/proc/sys/fs/binfmt_misc/register &&
      /srv/tests/start-and-count" _ "$line" || failed=1
    exit "$failed"
  ' || fail "the arm64 package (above)"
fi
step ""

echo "check-package $release-$arch: $((SECONDS - started)) s in all"
if [ "$failures" -ne 0 ]; then
  echo "check-package: $failures failure(s)" >&2
  exit 1
fi
echo "check-package: all checks passed"
