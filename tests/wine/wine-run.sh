#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Runs a Windows program of the build under Wine: wine-run.sh PREFIX PROGRAM [ARGS...]
#
# PREFIX is the build's own Wine prefix, made on first use and told to act
# as Windows 10, which Qt 6 needs (Wine reports Windows 7 until told). Runs
# side by side share it; the first one to come makes it while the others wait.
#
# With HORAVEL_WINE_SESSION set, the program runs in that prefix instead, a
# copy of PREFIX made on first use: Wine binds a prefix's desktop to the X
# display it first met, so each end-to-end test's X server gets a prefix of
# its own.
set -euo pipefail
template=$1
shift
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
# No offer to download Mono or Gecko: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
# Qt on Windows sends its messages and a test's results to the debugger's
# channel unless told that stderr is where they are read.
export QT_FORCE_STDERR_LOGGING=1
# On Windows, Qt's offscreen platform reads its fonts from one folder, by
# default Qt's own (empty in a static build): the window tests get the same
# Chinese faces as on Linux.
if [ "${QT_QPA_PLATFORM:-}" = offscreen ] && [ -z "${QT_QPA_FONTDIR:-}" ]; then
  export QT_QPA_FONTDIR='Z:\usr\share\fonts\truetype\wqy'
fi
# Wine keeps the Unix side's QT_ variables from Windows programs (they are
# meant for the Linux Qt) and passes them on only when spelled WINEQT_.
while IFS= read -r name; do
  export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_')

mkdir -p "$(dirname "$template")"
(
  flock 9
  if [ ! -f "$template/.horavel-ready" ]; then
    rm -rf "$template"
    export WINEPREFIX="$template"
    DISPLAY= wineboot --init >/dev/null 2>&1
    DISPLAY= wine winecfg -v win10 >/dev/null 2>&1
    wineserver --wait
    touch "$template/.horavel-ready"
  fi
  if [ -n "${HORAVEL_WINE_SESSION:-}" ] && [ ! -d "$HORAVEL_WINE_SESSION" ]; then
    cp -a "$template" "$HORAVEL_WINE_SESSION"
  fi
) 9>"$template.lock"

if [ -n "${DISPLAY:-}" ]; then
  export WINEPREFIX="${HORAVEL_WINE_SESSION:-$template}"
  exec wine "$@"
fi

# A Windows program needs a window system even on Qt's offscreen platform
# (its event loop runs on a hidden window): a test run without a display gets
# an X server and a prefix of its own, both gone when it ends.
session=$(mktemp -d)
trap 'WINEPREFIX="$session/wine" wineserver -k >/dev/null 2>&1 || true; rm -rf "$session"' EXIT
cp -a "$template" "$session/wine"
export WINEPREFIX="$session/wine"
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" wine "$@"
