#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Runs lintian on CHANGES as scripts/check-package.sh wants it, inside a clean
# system of RELEASE that has lintian: pedantic, informational and
# experimental tags shown, and the overridden ones (O:, with their reasons).
# Every tag (E:, W:, I:, P:, X:, C:) fails, bar one: on Debian 12, the
# override of the Standards-Version that only Debian 13's lintian uses is
# reported unused (debian/source/lintian-overrides says why). The overridden
# ones (O:, with their reasons as N:) pass.
#
#   run-lintian.sh RELEASE CHANGES
set -uo pipefail
release=$1 changes=$2
echo "lintian $(lintian --version | sed 's/^Lintian v//'):"
log=$(mktemp)
lintian --pedantic --display-info --display-experimental --show-overrides "$changes" 2>&1 |
  grep -v '^running with root privileges' >"$log"
sed 's/^/  | /' "$log"
accepted='^$'
[ "$release" != bookworm ] || accepted='^I: horavel source: unused-override out-of-date-standards-version'
# A line that is no tag (lintian could not read a file, or ended) fails too.
if grep -E '^[EWIPXC]: ' "$log" | grep -vq "$accepted" || grep -Evq '^[A-Z]: ' "$log"; then
  echo "FAIL: lintian"
  exit 1
fi
echo "ok: lintian: no tags but the overrides"
