#!/bin/sh
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Builds tools/draw_assets on its own and redraws everything under assets/.
#   tools/draw_assets.sh [build directory]   (default: build-art)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-art}

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target draw_assets -j2
QT_QPA_PLATFORM=offscreen "$build/draw_assets" "$root/assets"
ls -l "$root/assets"/*.jpg "$root/assets/horavel.ico" "$root/assets/icons"/*
