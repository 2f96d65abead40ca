#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Makes a signed apt repository folder with Debian's reprepro from the
# packages scripts/build-package.sh built (build-package/RELEASE-ARCH, for
# bookworm and trixie, amd64 and arm64: whichever are there), with the
# source packages:
#
#   scripts/make-repository.sh --key FINGERPRINT [--gnupghome DIR] [--out DIR]
#
# The key signs the Release files (InRelease, Release.gpg); it must be in the
# GnuPG home DIR (default: $GNUPGHOME or ~/.gnupg), which is read, never
# changed. The folder (default build-package/repository) is made afresh and
# holds dists/, pool/ and horavel-archive-keyring.gpg, the public key that
# users name in Signed-By. Publish the folder as it is on any web or file
# server. Runs reprepro in a clean system of the machine's release
# (scripts/debian-chroot.sh); needs root or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

key=""
gnupghome=${GNUPGHOME:-$HOME/.gnupg}
out=build-package/repository
while [ $# -gt 0 ]; do
  case "$1" in
    --key) key=$2; shift 2 ;;
    --gnupghome) gnupghome=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) sed -n '7p' "$0" >&2; exit 2 ;;
  esac
done
[ -n "$key" ] || { echo "make-repository: --key FINGERPRINT is needed" >&2; exit 2; }
gnupghome=$(cd "$gnupghome" && pwd)

rm -rf "$out"
mkdir -p "$out/conf"
out=$(cd "$out" && pwd)
releases=()
for release in bookworm trixie; do
  ls build-package/"$release"-*/*.changes >/dev/null 2>&1 || continue
  releases+=("$release")
  case "$release" in bookworm) version=12 ;; trixie) version=13 ;; esac
  cat >>"$out/conf/distributions" <<EOF
Origin: Horavel
Label: Horavel
Codename: $release
Suite: $release
Version: $version
Architectures: amd64 arm64 source
Components: main
Description: Horavel's countdown timers for Debian $version ($release)
SignWith: $key

EOF
done
[ ${#releases[@]} -gt 0 ] || { echo "make-repository: no packages in build-package/; run scripts/build-package.sh first" >&2; exit 1; }
# The packages' own checksums are kept; no .diff or .bz2 indices, the
# compressions apt reads first.
printf 'verbose\nbasedir %s\n' /srv/repository >"$out/conf/options"

host_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
# A copy of the GnuPG home, so that reprepro's agent never writes into the
# maker's own.
keys=$(mktemp -d)
trap 'rm -rf "$keys"' EXIT
cp -a "$gnupghome/." "$keys/"
rm -f "$keys"/S.* "$keys"/*.lock
"$top/scripts/debian-chroot.sh" run "$host_release" --bind "$out:/srv/repository" \
  --bind "$top/build-package:/srv/packages" --bind "$keys:/srv/gnupg" -- \
  env GNUPGHOME=/srv/gnupg key="$key" bash -c '
    set -euo pipefail
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends reprepro gnupg >/dev/null
    for changes in /srv/packages/*/*.changes; do
      release=$(sed -n "s/^Distribution: //p" "$changes")
      # The changes name the release its build was made for.
      reprepro -b /srv/repository --ignore=wrongdistribution include "$release" "$changes"
    done
    rm -rf /srv/repository/db /srv/repository/conf
    gpg --batch --export "$key" >/srv/repository/horavel-archive-keyring.gpg
  '
echo "$out"
