#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Makes the Windows downloads from the built programs, the same bytes from
# the same commit wherever and whenever it runs:
#
#   DIST/horavel-VERSION-windows-x64.zip    a folder with both programs, WAV\,
#                                           the read-me and the licence
#   DIST/horavel-VERSION-setup-x64.exe      the NSIS installer of the same files
#                                           (only with makensis)
#   DIST/SHA256SUMS                         their checksums
#
#   make-dist.sh --dist DIST --version VERSION --epoch EPOCH --desk DESK.exe
#                --screen SCREEN.exe --wav WAV-DIR --readme README --licence LICENCE
#                --icon ICON --publisher PUBLISHER [--homepage URL] [--makensis MAKENSIS]
#
# EPOCH (seconds, the commit's time) is every file's date in the zip;
# without --homepage the installer names none, and without --makensis (or
# with it empty) no installer is made. The programs and the installer are
# signed when a packager's certificate is set (sign.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
usage() {
  echo "make-dist.sh: $1" >&2
  sed -n '/^#   make-dist.sh/,/^#$/p' "$0" >&2
  exit 2
}
dist= version= epoch= desk= screen= wav= readme= licence= icon= publisher= homepage= makensis=
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage "$1 needs a value"
  case $1 in
    --dist) dist=$2 ;;
    --version) version=$2 ;;
    --epoch) epoch=$2 ;;
    --desk) desk=$2 ;;
    --screen) screen=$2 ;;
    --wav) wav=$2 ;;
    --readme) readme=$2 ;;
    --licence) licence=$2 ;;
    --icon) icon=$2 ;;
    --publisher) publisher=$2 ;;
    --homepage) homepage=$2 ;;
    --makensis) makensis=$2 ;;
    *) usage "unknown option $1" ;;
  esac
  shift 2
done
for option in dist version epoch desk screen wav readme licence icon publisher; do
  [ -n "${!option}" ] || usage "--$option is missing"
done
name="horavel-$version-windows-x64"
stage="$dist/stage/$name"
zip="$dist/$name.zip"
setup="$dist/horavel-$version-setup-x64.exe"

# strip writes the link date into a PE header anew: the clock's, unless
# told the commit's.
export SOURCE_DATE_EPOCH=$epoch
rm -rf "$dist/stage" "$zip" "$setup" "$dist/SHA256SUMS"
mkdir -p "$stage/WAV"
x86_64-w64-mingw32-strip -o "$stage/horavel_desk.exe" "$desk"
x86_64-w64-mingw32-strip -o "$stage/horavel_screen.exe" "$screen"
"$here/sign.sh" "$stage/horavel_desk.exe"
"$here/sign.sh" "$stage/horavel_screen.exe"
cp "$wav/Sound.mp3" "$wav/Ding.wav" "$stage/WAV/"
cp "$readme" "$stage/README.txt"
cp "$licence" "$stage/LICENSE.txt"

# The zip: entries in one order, one date, no owner or Unix times (-X); zip
# stores local time, so the clock is UTC; it keeps Unix modes as well, so
# they are set rather than left to the builder's umask.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
find "$stage" -exec touch -h -d "@$epoch" {} +
(cd "$dist/stage" && find "$name" | LC_ALL=C sort | TZ=UTC zip -X -q -@ "$zip")

sums=("$(basename "$zip")")
if [ -n "$makensis" ]; then
  nsis=(-V2 -INPUTCHARSET UTF8 "-DVERSION=$version" "-DSTAGE=$stage" "-DICON=$icon"
    "-DPUBLISHER=$publisher" "-DOUTFILE=$setup")
  [ -z "$homepage" ] || nsis+=("-DHOMEPAGE=$homepage")
  # The uninstaller inside the installer is signed as it is written.
  [ -z "${HORAVEL_SIGN_PKCS12:-}" ] || nsis+=("-DSIGN=$here/sign.sh")
  "$makensis" "${nsis[@]}" "$here/horavel.nsi"
  "$here/sign.sh" "$setup"
  sums+=("$(basename "$setup")")
else
  echo "make-dist.sh: makensis not found, so no installer (Debian's package nsis)" >&2
fi
(cd "$dist" && sha256sum "${sums[@]}" >SHA256SUMS)
