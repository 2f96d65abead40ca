#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Installs every Debian package that building, running and testing Horavel
# needs. Safe to run again: apt is skipped when everything is present.
#
#   scripts/install-deps.sh            the Linux build, the programs, the tests
#   scripts/install-deps.sh --windows  and the Windows cross-build and its tests
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ make pkg-config clang-format
  # a compiler cache for the repeated builds of CI (./test.sh, the sanitizer
  # builds, the Windows build), kept in ~/.cache
  ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsdl2-dev libsndfile1-dev libjpeg62-turbo-dev libxcb1-dev
  # the artwork generator's SVG icon (tools/) and its test; not the programs
  qt6-svg-dev
  # tests and fuzzing, and the check of the Windows resource script; the
  # compiler runtime (libFuzzer, the sanitizers) is Debian's libclang-rt-dev,
  # which names the one of the release's default clang (libclang-rt-14-dev on
  # Debian 12, libclang-rt-19-dev on Debian 13)
  googletest libgtest-dev clang libclang-rt-dev binutils-mingw-w64-x86-64
  # the benchmark's window watcher (bench/)
  libx11-dev libxdamage-dev
  # headless windows, screenshots and desktop automation (the end-to-end tests are Python)
  xvfb xauth x11-utils imagemagick xdotool openbox python3
  # the screen reader checks: the D-Bus and AT-SPI buses, the registry, pyatspi, Orca
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi orca
  # fonts with Chinese glyphs (the digits use a bold Hei face)
  fonts-wqy-zenhei fonts-wqy-microhei
  # Qt's own texts (editing menus, box buttons) in Chinese
  qt6-translations-l10n
  # a headless Wayland session with XWayland, and Qt's Wayland platform
  weston xwayland qt6-wayland
  # the sound generator
  sox libsox-fmt-mp3 lame
  # a real sound server for the end-to-end sound test (PipeWire with its
  # PulseAudio layer, on a D-Bus session of its own)
  pipewire pipewire-pulse wireplumber pulseaudio-utils
  # a slow and a stalled file system of the sound tests' own (FUSE)
  fuse3 python3-fusepy
  # the desktop install's checks and the Debian package (dpkg-shlibdeps)
  desktop-file-utils appstream dpkg-dev
  # Debian's package checker (scripts/check-package.sh), and the clean
  # Debian systems of the package checks and of Debian 13's test run
  lintian debootstrap
)

if [ "${1:-}" = "--windows" ]; then
  PACKAGES+=(
    # the MinGW-w64 cross compilers, and the tools that fetch and build
    # Debian's sources of Qt, SDL2, libsndfile, mpg123 and libjpeg-turbo
    g++-mingw-w64-x86-64-posix ninja-build dpkg-dev patch xz-utils bzip2
    # the Windows installer, the zip, and Wine to run the programs and tests
    nsis zip unzip wine wine64
    # signing with a packager's certificate, and the check of the programs'
    # manifest and headers
    osslsigncode openssl python3-pefile
  )
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
