#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Makes the README's screenshots: builds both programs, runs each under Xvfb
# from the folder that holds it and its sounds (horavel_desk on a 640x400
# screen, horavel_screen on 1024x768), starts the countdown with Ctrl+P, lets
# it count for about two seconds and saves the program's window to
# docs/desk.png and docs/screen.png.
#
# HORAVEL_BUILD_DIR picks the build folder (default build-screenshots, a
# folder of its own, so that no other script's settings are changed);
# HORAVEL_JOBS the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${HORAVEL_BUILD_DIR:-build-screenshots}
jobs=${HORAVEL_JOBS:-$(nproc)}

./scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" --target horavel_desk horavel_screen -j"$jobs"
mkdir -p docs

# shoot PROGRAM SCREEN OUTPUT
shoot() {
  local program=$1 screen=$2 out=$3
  # No sound leaves the machine while the screenshot is taken.
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${screen}x24 -noreset" bash -c '
    set -u
    bin=$1 program=$2 out=$3
    cd "$bin"
    "./$program" & pid=$!
    trap "kill $pid 2>/dev/null; wait $pid 2>/dev/null" EXIT
    window=$(timeout 15 xdotool search --sync --onlyvisible --class "^$program\$" | head -n 1)
    if [ -z "$window" ]; then echo "no $program window" >&2; exit 1; fi
    sleep 1
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+p
    sleep 2.3
    kill -0 "$pid" || { echo "$program stopped" >&2; exit 1; }
    import -window "$window" "$out"
    # No dates in the file, so that an unchanged picture makes no change.
    mogrify -strip -define png:exclude-chunks=date,time "$out"
  ' _ "$PWD/$build/bin" "$program" "$PWD/$out"
  echo "$out: $(identify -format '%wx%h' "$out")"
}

shoot horavel_desk 640x400 docs/desk.png
shoot horavel_screen 1024x768 docs/screen.png
# A 1920 x 1080 screen filled by Qt's scale factor (1080 / 768 is about 1.4).
QT_SCALE_FACTOR=1.4 shoot horavel_screen 1920x1080 docs/screen-1920x1080.png
