#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts horavel_desk (or horavel_screen
# with `./run.sh screen`) from the folder that holds it and its WAV/ sounds.
# Without a display it runs the program under Xvfb for a few seconds and
# saves a screenshot instead.
set -euo pipefail
cd "$(dirname "$0")"

program=horavel_desk
case "${1:-desk}" in
  desk) program=horavel_desk ;;
  screen) program=horavel_screen ;;
  *) echo "usage: ./run.sh [desk|screen]" >&2; exit 2 ;;
esac

./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target "$program" -j"$(nproc)"

bin="$PWD/build/bin"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  cd "$bin" && exec "./$program"
fi

echo "No display found: running $program under Xvfb for a few seconds."
mkdir -p screenshots
shot="$PWD/screenshots/$program.png"
rm -f "$shot"
size=1920x1080x24
# A session's runtime folder, which a headless login does not provide.
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
# The program itself runs in the background (not a subshell around it), so
# that it is ended and waited for before its X server goes. It has come up
# once its window is on the screen and it is still running a moment later,
# when the screenshot is taken.
if ! XDG_RUNTIME_DIR="$runtime" xvfb-run -a -s "-screen 0 $size -noreset" bash -c '
  bin=$1 program=$2 shot=$3
  cd "$bin" || exit 1
  "./$program" & pid=$!
  ended() {
    wait "$pid"
    echo "$program ended at start-up with status $?" >&2
    exit 1
  }
  if ! timeout 20 xdotool search --sync --onlyvisible --class "^$program\$" >/dev/null; then
    kill -0 "$pid" 2>/dev/null || ended
    echo "$program showed no window within 20 seconds" >&2
    kill "$pid"
    exit 1
  fi
  sleep 2
  kill -0 "$pid" 2>/dev/null || ended
  import -window root "$shot" || status=$?
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  exit "${status:-0}"
' _ "$bin" "$program" "$shot"; then
  echo "run.sh: $program did not come up under Xvfb; no screenshot taken" >&2
  exit 1
fi
if [ ! -s "$shot" ]; then
  echo "run.sh: no screenshot was written to $shot" >&2
  exit 1
fi
echo "Screenshot: $shot"
