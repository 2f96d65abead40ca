#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Builds the Windows downloads of HEAD twice, from two clean clones in two
# folders of different depth, against the same cached libraries, the second
# without ccache, and fails unless both programs, the zip, the installer and
# SHA256SUMS are the same bytes in both.
#
#   scripts/check-windows-reproducible.sh
#
# Any date, path or order that leaks into them from the build shows up here.
# The programs are compared as shipped (stripped, in the zip's folder).
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"

work=$(mktemp -d "${TMPDIR:-/tmp}/horavel-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
clones=("$work/a/horavel" "$work/b/deeper/folder/horavel-copy")

for clone in "${clones[@]}"; do
  mkdir -p "$(dirname "$clone")"
  git clone -q --no-hardlinks "$top" "$clone"
  echo "building in $clone" >&2
  # Another umask and locale on the second build as well: neither may show.
  # The second compiles everything afresh (CCACHE_DISABLE), so that the two
  # are never the same cached objects twice: the first build's come from
  # ccache when it has them, compiled in another folder at another time.
  if [ "$clone" = "${clones[0]}" ]; then
    (cd "$clone" && umask 022 && scripts/build-windows.sh >"$work/build-a.log" 2>&1) ||
      { tail -n 30 "$work/build-a.log" >&2; exit 1; }
  else
    (cd "$clone" && umask 002 && LC_ALL=C.UTF-8 TZ=Asia/Shanghai CCACHE_DISABLE=1 \
      scripts/build-windows.sh >"$work/build-b.log" 2>&1) ||
      { tail -n 30 "$work/build-b.log" >&2; exit 1; }
  fi
done

sums() {
  (cd "$1/build-windows/dist" &&
    sha256sum stage/*/horavel_desk.exe stage/*/horavel_screen.exe \
      horavel-*-windows-x64.zip horavel-*-setup-x64.exe SHA256SUMS)
}
sums "${clones[0]}" >"$work/a.sums"
sums "${clones[1]}" >"$work/b.sums"
cat "$work/a.sums"
if ! diff -u "$work/a.sums" "$work/b.sums"; then
  echo "the two builds differ" >&2
  exit 1
fi
echo "both builds gave the same bytes"
