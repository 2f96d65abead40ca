#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# The downloads made with a packager's certificate, as a packager would:
# a throwaway self-signed one, with a password in a file. Both programs, the
# installer and the uninstaller it writes must carry a signature that
# osslsigncode verifies against it, dated with the commit, and two such
# builds must still be the same bytes.
#
#   HORAVEL_WINE_RUNNER="wine-run.sh PREFIX" signing_check.sh EPOCH MAKE-DIST-OPTIONS...
#
# (make-dist.sh's options but --dist and --epoch; the runner installs the
# signed installer under Wine to get at its uninstaller.)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
make_dist="$here/../../packaging/windows/make-dist.sh"
epoch=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/horavel-signing.XXXXXX")
trap 'rm -rf "$work"' EXIT

openssl req -x509 -newkey rsa:2048 -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -nodes -subj "/CN=Horavel signing test" 2>/dev/null
printf 'a pass phrase\n' >"$work/password"
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/signer.pfx" \
  -passout "file:$work/password"
export HORAVEL_SIGN_PKCS12="$work/signer.pfx" HORAVEL_SIGN_PASSWORD_FILE="$work/password"
unset HORAVEL_SIGN_TIMESTAMP_URL
export SOURCE_DATE_EPOCH=$epoch

for build in one two; do
  "$make_dist" --dist "$work/$build" --epoch "$epoch" "$@" >"$work/$build.log" 2>&1 ||
    { cat "$work/$build.log"; exit 1; }
done

# The uninstaller exists only once the installer has written it: installed
# silently under Wine, and copied out to the Unix side in the same run.
: "${HORAVEL_WINE_RUNNER:?names wine-run.sh and its prefix}"
windows_work="Z:${work//\//\\}"
setup_name=$(basename "$work"/one/horavel-*-setup-x64.exe)
# shellcheck disable=SC2086 # the runner is a command and its prefix
$HORAVEL_WINE_RUNNER cmd /c "$windows_work\\one\\$setup_name /S /D=C:\\horavel-signed && \
copy C:\\horavel-signed\\uninstall.exe $windows_work\\uninstall.exe" >"$work/install.log" 2>&1 ||
  { echo "FAIL the signed installer did not install:"; cat "$work/install.log"; exit 1; }

failed=0
signing_time=$(TZ=UTC LC_ALL=C date -d "@$epoch" '+%b %e %H:%M:%S %Y')
for file in "$work"/one/stage/*/horavel_desk.exe "$work"/one/stage/*/horavel_screen.exe \
  "$work"/one/horavel-*-setup-x64.exe "$work/uninstall.exe"; do
  out=$(osslsigncode verify -CAfile "$work/cert.pem" -in "$file" 2>&1) || true
  if ! grep -q '^Signature verification: ok' <<<"$out"; then
    echo "FAIL $(basename "$file"): not signed, or the signature does not verify:"
    echo "$out" | tail -n 5
    failed=1
  elif ! grep -qF "Signing time: $signing_time" <<<"$out"; then
    echo "FAIL $(basename "$file"): not signed at the commit's time ($signing_time):"
    grep 'Signing time' <<<"$out"
    failed=1
  else
    echo "ok   $(basename "$file"): signed, verified, dated $signing_time"
  fi
done
if ! cmp -s "$work/one/SHA256SUMS" "$work/two/SHA256SUMS"; then
  echo "FAIL two signed builds differ:"
  diff "$work/one/SHA256SUMS" "$work/two/SHA256SUMS" || true
  failed=1
fi
exit $failed
