#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# The signed apt repository, as a user meets it: makes a signing key for this
# run alone (thrown away at the end), makes the repository from the packages
# in build-package/ (scripts/make-repository.sh: bookworm and trixie, amd64
# and arm64), then, in a clean Debian 12 system:
#   - adds it as a file: source with Signed-By naming its key, and apt
#     refuses it when Signed-By names another key;
#   - `apt install horavel` gives the bookworm build, 2.0.0.1-1~deb12u1;
#   - with apt's sources moved to trixie (Debian's and the repository's),
#     `apt install horavel` upgrades it to the trixie build, ~deb13u1;
#   - the repository lists both architectures for each release.
# Needs the four builds (scripts/check-package.sh for each release, with and
# without --arm64, or scripts/build-package.sh). Needs root or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
started=$SECONDS

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
for build in bookworm-amd64 bookworm-arm64 trixie-amd64 trixie-arm64; do
  ls build-package/$build/*.changes >/dev/null 2>&1 ||
    { echo "check-repository: build-package/$build is missing; build it first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-gen-key "Horavel test repository <test@horavel.invalid>" ed25519 sign 1d
key=$(gpg --batch --with-colons --list-keys | awk -F: '$1 == "fpr" { print $10; exit }')
# Another key, to see apt refuse the repository when Signed-By names it.
other=$work/other
mkdir -m 700 "$other"
GNUPGHOME=$other gpg --batch --quiet --passphrase '' --quick-gen-key "Someone else <else@horavel.invalid>" ed25519 sign 1d
GNUPGHOME=$other gpg --batch --export >"$work/other.gpg"

repo=$("$top/scripts/make-repository.sh" --key "$key" --gnupghome "$GNUPGHOME" --out "$work/repository" | tail -n 1)
echo "[check-repository] repository made: $((SECONDS - started)) s"
cp "$work/other.gpg" "$work/repository/other.gpg"

"$top/scripts/debian-chroot.sh" run bookworm --bind "$repo:/srv/repository" -- env version="$version" bash -c '
  set -uo pipefail
  failures=0
  fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
  ok() { echo "ok: $*"; }
  for release in bookworm trixie; do
    for arch in amd64 arm64; do
      found=$(sed -n "s/^Version: //p" "/srv/repository/dists/$release/main/binary-$arch/Packages" 2>/dev/null | head -n 1)
      [ -n "$found" ] && ok "$release $arch: horavel $found" || fail "the repository has no horavel for $release $arch"
    done
    grep -q "^Package: horavel$" <<<"$(zcat -f "/srv/repository/dists/$release/main/source/Sources"* 2>/dev/null)" ||
      fail "the repository has no source package for $release"
  done

  # As a user adds it: the key in a keyring file of its own, named by the
  # source alone.
  cp /srv/repository/horavel-archive-keyring.gpg /usr/share/keyrings/
  source_for() {
    printf "Types: deb\nURIs: file:/srv/repository\nSuites: %s\nComponents: main\nSigned-By: %s\n" "$1" "$2" \
      >/etc/apt/sources.list.d/horavel.sources
  }
  source_for bookworm /srv/repository/other.gpg
  if apt-get update -qq 2>/dev/null; then fail "apt accepts the repository signed by a key Signed-By does not name"
  else ok "apt refuses the repository when Signed-By names another key"; fi
  source_for bookworm /usr/share/keyrings/horavel-archive-keyring.gpg
  apt-get update -qq || fail "apt update with the repository"
  apt-get install -y -qq --no-install-recommends horavel >/dev/null 2>&1 || fail "apt install horavel"
  installed=$(dpkg-query -W -f="\${Version}" horavel 2>/dev/null)
  [ "$installed" = "$version~deb12u1" ] && ok "apt install horavel on Debian 12: $installed" ||
    fail "apt install horavel on Debian 12 gave ${installed:-nothing}, not $version~deb12u1"

  # Debian 12 to 13: the release named in both sources, then horavel
  # upgraded with what it needs of the new release.
  sed -i "s/bookworm/trixie/g" /etc/apt/sources.list.d/debian.sources
  source_for trixie /usr/share/keyrings/horavel-archive-keyring.gpg
  apt-get update -qq || fail "apt update for trixie"
  apt-get install -y -qq --no-install-recommends -o Dpkg::Options::=--force-confnew horavel >/tmp/upgrade.log 2>&1 ||
    { tail -n 20 /tmp/upgrade.log; fail "apt install horavel after the move to trixie"; }
  installed=$(dpkg-query -W -f="\${Version}" horavel 2>/dev/null)
  [ "$installed" = "$version~deb13u1" ] && ok "apt install horavel after the move to Debian 13: $installed" ||
    fail "after the move to Debian 13 horavel is ${installed:-missing}, not $version~deb13u1"
  apt-get check -qq && ok "apt check: no broken packages" || fail "apt check"
  exit $((failures != 0))
'
echo "[check-repository] apt's checks done: $((SECONDS - started)) s"

# piuparts' upgrade test between releases: a clean Debian 12 system with the
# repository's bookworm suite is upgraded to Debian 13 without horavel, for
# the reference; then again from the start with horavel installed from the
# repository (~deb12u1), the trixie suite added as the upgrade's target, so
# that the distribution upgrade brings ~deb13u1 (a script of piuparts' checks
# it); last horavel is purged and the system must be the reference's. The
# clean system's own Debian 12 sources stay beside piuparts' Debian 13 ones:
# the purge puts back the reference's packages, and a Debian 12 library that
# horavel's Debian 13 dependencies replaced (libgnutls30 by libgnutls30t64)
# is found in Debian 12 alone. Debian 13's debconf leaves the folder it
# extracts the packages' configuration scripts into behind (none of them
# horavel's); piuparts is told to ignore it, and nothing else.
scripts=$work/piuparts-scripts
mkdir -p "$scripts"
cat >"$scripts/post_distupgrade_horavel_version" <<SCRIPT
#!/bin/sh
# The reference upgrade has no horavel; the package's upgrade must end on
# the Debian 13 build.
[ "\${PIUPARTS_PHASE:-}" = distupgrade ] || exit 0
installed=\$(dpkg-query -W -f='\${Version}' horavel 2>/dev/null)
echo "horavel after the upgrade to \$PIUPARTS_DISTRIBUTION: \${installed:-not installed}"
[ "\$installed" = "$version~deb13u1" ]
SCRIPT
chmod +x "$scripts"/*
t=$SECONDS
source "$top/scripts/debian-archive.sh"
mirror=$(debian_archive_url main)
base=$("$top/scripts/debian-chroot.sh" path bookworm)
mkdir -p build-package
"$top/scripts/debian-chroot.sh" run bookworm --bind "$repo:/srv/repository" --bind "$base:/srv/base" \
  --bind "$scripts:/srv/piuparts-scripts" --bind "$top/build-package:/build" -- env mirror="$mirror" bash -c '
  set -uo pipefail
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends piuparts >/dev/null
  source="[signed-by=/srv/repository/horavel-archive-keyring.gpg] file:/srv/repository"
  piuparts --existing-chroot=/srv/base --mirror="$mirror main" -d bookworm -d trixie --apt \
    --extra-repo="deb $source bookworm main" --testdebs-repo="deb $source trixie main" --distupgrade-to-testdebs \
    --bindmount=/srv/repository --bindmount=/var/cache/apt/archives --scriptsdir=/srv/piuparts-scripts \
    --ignore=/var/cache/debconf/tmp.ci/ --no-eatmydata horavel >/build/piuparts-upgrade.log 2>&1
  status=$?
  grep -h "horavel after the upgrade" /build/piuparts-upgrade.log | sed "s/^.*horavel after/  | horavel after/" | tail -n 1
  tail -n 3 /build/piuparts-upgrade.log | sed "s/^/  | /"
  if [ "$status" -eq 0 ]; then echo "ok: piuparts, upgrade from Debian 12 to 13"
  else
    grep -A 4 "ERROR: FAIL" /build/piuparts-upgrade.log | head -n 20 | sed "s/^/  | /"
    echo "FAIL: piuparts, upgrade from Debian 12 to 13 (build-package/piuparts-upgrade.log)"
  fi
  exit "$status"
'
echo "[check-repository] piuparts' upgrade: $((SECONDS - t)) s"
echo "[check-repository] $((SECONDS - started)) s in all"
echo "check-repository: all checks passed"
