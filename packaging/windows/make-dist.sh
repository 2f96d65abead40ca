#!/usr/bin/env bash
# Makes the Windows downloads from the built programs, the same bytes from
# the same commit wherever and whenever it runs:
#
#   DIST/horavel-VERSION-windows-x64.zip    a folder with both programs, WAV\,
#                                           the read-me and the licence
#   DIST/horavel-VERSION-setup-x64.exe      the NSIS installer of the same files
#                                           (only with makensis)
#   DIST/SHA256SUMS                         their checksums
#
#   make-dist.sh DIST VERSION EPOCH DESK.exe SCREEN.exe WAV-DIR README LICENCE ICON PUBLISHER HOMEPAGE MAKENSIS
#
# EPOCH (seconds, the commit's time) is every file's date in the zip;
# HOMEPAGE and MAKENSIS may be empty. The programs and the installer are
# signed when a packager's certificate is set (sign.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
dist=$1 version=$2 epoch=$3 desk=$4 screen=$5 wav=$6 readme=$7 licence=$8 icon=$9
publisher=${10} homepage=${11} makensis=${12}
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
