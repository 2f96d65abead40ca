#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# shipped_sounds_check.sh LIST SOUND...: each sound's SHA-256 is in the
# installer's list of shipped sounds.
set -euo pipefail
list=$1
shift
status=0
for sound in "$@"; do
  hash=$(sha256sum "$sound" | cut -d' ' -f1)
  if ! grep -q "\"$hash\"" "$list"; then
    echo "$sound ($hash) is not in $list" >&2
    status=1
  fi
done
exit $status
