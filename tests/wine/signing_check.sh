#!/usr/bin/env bash
# The downloads made with a packager's certificate, as a packager would:
# a throwaway self-signed one, with a password in a file. Both programs and
# the installer must carry a signature that osslsigncode verifies against it,
# dated with the commit, and two such builds must still be the same bytes.
#
#   signing_check.sh MAKE-DIST-ARGS-AFTER-DIST...
#
# (make-dist.sh's arguments from VERSION on.)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
make_dist="$here/../../packaging/windows/make-dist.sh"
epoch=$2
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
  "$make_dist" "$work/$build" "$@" >"$work/$build.log" 2>&1 ||
    { cat "$work/$build.log"; exit 1; }
done

failed=0
signing_time=$(TZ=UTC LC_ALL=C date -d "@$epoch" '+%b %e %H:%M:%S %Y')
for file in "$work"/one/stage/*/horavel_desk.exe "$work"/one/stage/*/horavel_screen.exe \
  "$work"/one/horavel-*-setup-x64.exe; do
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
