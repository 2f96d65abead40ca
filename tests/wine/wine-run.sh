#!/usr/bin/env bash
# Runs a Windows program of the build under Wine: wine-run.sh PREFIX PROGRAM [ARGS...]
#
# PREFIX is the build's own Wine prefix, made on first use and told to act
# as Windows 10, which Qt 6 needs (Wine reports Windows 7 until told). Runs
# side by side share it; the first one to come makes it while the others wait.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
# No offer to download Mono or Gecko: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/.horavel-ready" ]; then
    rm -rf "$prefix"
    DISPLAY= wineboot --init >/dev/null 2>&1
    DISPLAY= wine winecfg -v win10 >/dev/null 2>&1
    wineserver --wait
    touch "$prefix/.horavel-ready"
  fi
) 9>"$prefix.lock"

exec wine "$@"
