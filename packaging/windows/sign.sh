#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Signs a Windows program or installer in place with Debian's osslsigncode
# (Authenticode), when a packager has set a certificate:
#
#   HORAVEL_SIGN_PKCS12          the certificate and its key (.pfx / .p12)
#   HORAVEL_SIGN_PASSWORD_FILE   a file holding its password (optional); the
#                                password never goes on a command line
#   HORAVEL_SIGN_TIMESTAMP_URL   a timestamping service (optional), so that
#                                the signature outlives the certificate
#
#   sign.sh FILE
#
# Without HORAVEL_SIGN_PKCS12 it does nothing. A signature holds its signing
# time: the commit's (SOURCE_DATE_EPOCH) when set, so that with the same
# certificate the signed files are the same bytes too; a timestamping
# service's countersignature is new each time.
set -euo pipefail
file=$1
[ -n "${HORAVEL_SIGN_PKCS12:-}" ] || exit 0
command -v osslsigncode >/dev/null ||
  { echo "sign.sh: HORAVEL_SIGN_PKCS12 is set but osslsigncode is not installed" >&2; exit 1; }
args=(sign -pkcs12 "$HORAVEL_SIGN_PKCS12" -n "Horavel" -h sha256)
[ -z "${HORAVEL_SIGN_PASSWORD_FILE:-}" ] || args+=(-readpass "$HORAVEL_SIGN_PASSWORD_FILE")
[ -z "${HORAVEL_SIGN_TIMESTAMP_URL:-}" ] || args+=(-ts "$HORAVEL_SIGN_TIMESTAMP_URL")
[ -z "${SOURCE_DATE_EPOCH:-}" ] || args+=(-time "$SOURCE_DATE_EPOCH")
rm -f "$file.signed"
osslsigncode "${args[@]}" -in "$file" -out "$file.signed" >/dev/null
mv "$file.signed" "$file"
