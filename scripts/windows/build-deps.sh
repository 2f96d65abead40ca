#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Cross-builds, once, the libraries the Windows programs link statically:
# Qt (qtbase), libjpeg-turbo, mpg123, libsndfile and SDL2, each from Debian's
# own source package. Each is installed in a cache folder outside the
# checkout, named after a key of everything that went into it: the Debian
# source version, the build options, the recipe below, the compiler and
# toolchain file, and the prefixes of the libraries it was built against. A
# Debian update of a source package, a new compiler or a changed option
# builds that library (and what was built on it) again; nothing else does.
#
#   scripts/windows/build-deps.sh      prints the prefixes, one per line, last
#
# HORAVEL_WINDOWS_CACHE chooses the cache (default ~/.cache/horavel-windows).
set -euo pipefail
# A failure inside $(...) stops the script as well.
shopt -s inherit_errexit
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
toolchain="$top/cmake/mingw-w64-x86_64.cmake"
cache="${HORAVEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/horavel-windows}"
jobs="$(nproc)"
mkdir -p "$cache/src"

log() { printf '[windows deps] %s\n' "$*" >&2; }
fail() { log "$*"; exit 1; }

# Clones share the cache: one build at a time works in it.
exec 9>"$cache/.lock"
if ! flock -n 9; then
  log "waiting for another build of the libraries in $cache"
  flock 9
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

# Source packages need deb-src entries. Those added here are twins of the
# machine's own deb entries for Debian's archives (same archive, suites and
# keyring), so the sources match the release and mirror apt already uses.
# Other vendors' repositories often publish no sources and are left alone.
source "$top/scripts/debian-archive.sh"
# Not through a pipe: with pipefail, grep -q ending at the first match fails
# the pipe whenever apt-cache is still writing (SIGPIPE).
have_sources() { grep -q '^Package:' <<<"$(apt-cache showsrc --only-source libsndfile 2>/dev/null)"; }
ensure_deb_src() {
  have_sources && return
  local twin=/etc/apt/sources.list.d/horavel-deb-src
  log "adding deb-src twins of apt's Debian entries ($twin.*)"
  debian_archive_entries "$twin.sources" | sed 's/^Types:.*/Types: deb-src/' | $sudo tee "$twin.sources" >/dev/null
  $sudo apt-get update -qq
  have_sources || fail "apt finds no Debian source packages; add deb-src entries to apt's sources"
}

# The Debian version of source package $1 that apt would fetch now: it names
# the cache folders, so a Debian update of a source builds it again.
debian_version() {
  local dsc
  # grep finding nothing is the failure told below, not a silent stop.
  dsc=$(apt-get source --print-uris -qq "$1" 2>/dev/null | { grep -o " $1_[^ ]*\.dsc " || true; } |
    head -n 1 | tr -d ' ')
  [ -n "$dsc" ] || fail "apt knows no source package $1"
  dsc=${dsc#"$1"_}
  dsc=${dsc%.dsc}
  # The file's name leaves out the epoch, which apt-get source wants.
  local full
  full=$(apt-cache showsrc --only-source "$1" | awk -v want="$dsc" '
    /^Version: / { v = $2; w = v; sub(/^[0-9]+:/, "", w); if (w == want && !found) { print v; found = 1 } }')
  [ -n "$full" ] || fail "apt lists no version $dsc of $1"
  printf '%s\n' "$full"
}

# fetch_source PACKAGE: sets $src to Debian's source of PACKAGE at the
# version apt offers (upstream source with Debian's patches), unpacked once
# into $cache/src. A folder is used only once it is complete (.unpacked).
fetch_source() {
  local pkg=$1 version dir dl dsc f
  version=$(debian_version "$pkg")
  dir="$cache/src/${pkg}_${version#*:}"
  src="$dir"
  [ -f "$dir/.unpacked" ] && return
  rm -rf "$dir" "$dir.part" "$dir.dl"
  dl="$dir.dl"
  mkdir -p "$dl"
  log "fetching Debian's source of $pkg $version"
  # Some upstream signatures (.asc) are listed but not served, which fails
  # the whole call; every file that arrived is checked against the .dsc below.
  (cd "$dl" && apt-get source --download-only -qq "$pkg=$version" >/dev/null 2>&1) || true
  dsc="$dl/${pkg}_${version#*:}.dsc"
  [ -f "$dsc" ] || fail "apt-get source $pkg=$version fetched no .dsc"
  (cd "$dl" && awk '/^Checksums-Sha256:/ { f = 1; next } /^[^ ]/ { f = 0 } f { print $1 "  " $3 }' "$dsc" |
    grep -v '\.asc$' | sha256sum -c --quiet) || fail "$pkg $version: a file is missing or its checksum is wrong"
  if ! (cd "$dl" && dpkg-source -x "$dsc" "$dir.part" >/dev/null 2>&1); then
    # dpkg-source wants every file the .dsc lists, the missing signatures too.
    rm -rf "$dir.part"
    mkdir -p "$dir.part"
    f=$(find "$dl" -maxdepth 1 -name "${pkg}_*.orig.tar.*" ! -name '*.asc' | head -n 1)
    [ -n "$f" ] || fail "$pkg $version: no upstream tarball"
    tar -xf "$f" -C "$dir.part" --strip-components=1
    f=$(find "$dl" -maxdepth 1 -name "${pkg}_*.debian.tar.*" | head -n 1)
    [ -n "$f" ] || fail "$pkg $version: no Debian tarball"
    tar -xf "$f" -C "$dir.part"
    if [ -f "$dir.part/debian/patches/series" ]; then
      local patches p
      mapfile -t patches < <(sed -e 's/#.*//' -e 's/[[:space:]].*//' -e '/^$/d' "$dir.part/debian/patches/series")
      for p in "${patches[@]}"; do
        patch -s -d "$dir.part" -p1 <"$dir.part/debian/patches/$p"
      done
    fi
  fi
  touch "$dir.part/.unpacked"
  mv "$dir.part" "$dir"
  rm -rf "$dl"
}

# Shows a build's progress as one line every 5 % instead of every command.
progress() {
  local line done total p next=0
  while IFS= read -r line; do
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]} p=$((100 * done / total))
    if [ "$p" -ge "$next" ]; then
      log "$1: $p % ($done of $total steps, $((($(date +%s) - start) / 60)) min so far)"
      next=$((p - p % 5 + 5))
    fi
  done
}

# Runs "$@" with its output in $log_file; on failure shows the end of it.
quietly() {
  local log_file=$1
  shift
  if ! "$@" >"$log_file" 2>&1; then
    log "failed: $*"
    tail -n 40 "$log_file" >&2
    exit 1
  fi
}

key() { printf '%s\n' "$@" | sha256sum | cut -c1-12; }

# What every library's build depends on besides its own source and options:
# contents and versions, never where the checkout is, so that every clone on
# a machine shares the cache.
toolchain_id=$(
  sha256sum <"$toolchain"
  x86_64-w64-mingw32-gcc-posix --version | head -n 1
  dpkg-query -W -f='${Package} ${Version}\n' gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix \
    mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
)

ensure_deb_src

# ---------------------------------------------------------------- Qt
qt_options=(
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DBUILD_SHARED_LIBS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_SUBMODULES=qtbase
  # What a countdown window does not use
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_opengl=OFF
  -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF
  -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF -DFEATURE_textmarkdownreader=OFF
  -DFEATURE_textmarkdownwriter=OFF -DFEATURE_movie=OFF -DFEATURE_gif=OFF
  -DFEATURE_jpeg=OFF -DFEATURE_graphicsview=OFF -DFEATURE_mdiarea=OFF
  -DFEATURE_filedialog=OFF -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF
  -DFEATURE_inputdialog=OFF -DFEATURE_wizard=OFF -DFEATURE_progressdialog=OFF
  -DFEATURE_errormessage=OFF -DFEATURE_calendarwidget=OFF -DFEATURE_dockwidget=OFF
  -DFEATURE_undoview=OFF -DFEATURE_columnview=OFF -DFEATURE_datawidgetmapper=OFF
  -DFEATURE_fontcombobox=OFF -DFEATURE_keysequenceedit=OFF
  # Debian's tarball leaves out the Wintab headers
  -DFEATURE_tabletevent=OFF
  # The MIME database compressed by Qt's Perl script, whose gzip header holds
  # no time, rather than by CMake's, whose header holds the build's
  -DQT_AVOID_CMAKE_ARCHIVING_API=ON
)

# The cache's own path would reach the programs, through __FILE__ in the
# libraries' messages and Qt's configured prefix, and make the downloads
# differ from one cache to another: every builder compiles with these flags,
# which write it as /horavel-windows, and Qt is configured for a prefix there
# and installed (staged) into its cache folder.
cache_path_map() { printf '%s' "-ffile-prefix-map=$cache=/horavel-windows"; }

# build_qt NAME PREFIX OPTIONS...: Qt from $src.
build_qt() {
  local prefix=$2 build="$cache/build-qt"
  shift 2
  rm -rf "$build"
  log "this happens once per machine and takes about 25 minutes on two idle cores"
  quietly "$cache/qt-configure.log" cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX=/horavel-windows/qt \
    -DCMAKE_STAGING_PREFIX="$prefix" -DCMAKE_C_FLAGS="$(cache_path_map)" \
    -DCMAKE_CXX_FLAGS="$(cache_path_map)" "$@"
  if ! cmake --build "$build" -j"$jobs" 2>&1 | tee "$cache/qt-build.log" | progress Qt; then
    log "Qt's build failed; the end of $cache/qt-build.log:"
    grep -m 20 -B2 -A10 'error' "$cache/qt-build.log" >&2 || tail -n 40 "$cache/qt-build.log" >&2
    exit 1
  fi
  quietly "$cache/qt-install.log" cmake --install "$build"
  rm -rf "$build"
}

# build_cmake NAME PREFIX OPTIONS...: a CMake project from $src.
build_cmake() {
  local name=$1 prefix=$2 build="$cache/build-$1"
  shift 2
  rm -rf "$build"
  quietly "$cache/$name-configure.log" cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="$(cache_path_map)" -DCMAKE_CXX_FLAGS="$(cache_path_map)" \
    -DCMAKE_BUILD_TYPE=Release -DHORAVEL_WINDOWS_PREFIXES="$deps_path" "$@"
  quietly "$cache/$name-build.log" cmake --build "$build" -j"$jobs"
  quietly "$cache/$name-install.log" cmake --install "$build"
  rm -rf "$build"
}

# build_autotools NAME PREFIX CONFIGURE-OPTIONS...: an autotools project from $src.
build_autotools() {
  local name=$1 prefix=$2 build="$cache/build-$1"
  shift 2
  rm -rf "$build"
  mkdir -p "$build"
  (cd "$build" && quietly "$cache/$name-configure.log" "$src/configure" \
    --host=x86_64-w64-mingw32 --prefix="$prefix" --enable-static --disable-shared \
    CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix \
    CFLAGS="-g -O2 $(cache_path_map)" "$@")
  quietly "$cache/$name-build.log" make -C "$build" -j"$jobs"
  quietly "$cache/$name-install.log" make -C "$build" install
  rm -rf "$build"
}

# build_sndfile NAME PREFIX OPTIONS...: libsndfile, and beside its package
# file the Find module for mpg123 that the file asks for but libsndfile does
# not install (the programs' build looks for it there).
build_sndfile() {
  build_cmake "$@"
  cp "$src/cmake/FindMpg123.cmake" "$2/lib/cmake/SndFile/FindMPG123.cmake"
}

# library NAME PACKAGE BUILDER [ARGS...]: sets $prefix to the cache folder of
# PACKAGE built by "BUILDER NAME PREFIX ARGS...", building it first unless a
# complete one (.done) with the same key is there. Read from the caller:
# $deps_path, the prefixes it is built against; $patches, the project's own
# patches for its source (scripts/windows/patches); $also, anything else its
# build depends on.
library() {
  local name=$1 pkg=$2 builder=$3 version p id start
  shift 3
  fetch_source "$pkg"
  version=${src##*/"${pkg}"_}
  id=$(key "$pkg $version" "$toolchain_id" "$deps_path" "$also" "$*" \
    "$(declare -f "$builder" build_cmake cache_path_map)" \
    "$(for p in $patches; do printf '%s ' "$p"; sha256sum <"$here/patches/$p"; done)")
  prefix="$cache/$name-${version//[:~]/_}-$id"
  [ -f "$prefix/.done" ] && return
  log "building $name ($pkg $version) for Windows into $prefix"
  start=$(date +%s)
  if [ -n "$patches" ]; then
    # Patched in a copy: Debian's source stays as Debian made it.
    rm -rf "$cache/src-$name"
    cp -a "$src" "$cache/src-$name"
    src="$cache/src-$name"
    for p in $patches; do
      patch -s -d "$src" -p1 <"$here/patches/$p"
    done
  fi
  rm -rf "$prefix"
  "$builder" "$name" "$prefix" "$@"
  touch "$prefix/.done"
  [ -z "$patches" ] || rm -rf "$cache/src-$name"
  log "$name took $((($(date +%s) - start) / 60)) min"
}

deps_path="" patches="qt6-base-inputdialog.patch"
also="host Qt $(dpkg-query -W -f='${Version}' qt6-base-dev-tools)"
library qt qt6-base build_qt "${qt_options[@]}"
qt_prefix=$prefix

deps_path="" patches="" also=""
library jpeg libjpeg-turbo build_cmake -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
jpeg_prefix=$prefix

library mpg123 mpg123 build_autotools --disable-modules --with-default-audio=dummy \
  --with-audio=dummy --disable-components --enable-libmpg123
mpg123_prefix=$prefix

# libsndfile reads MP3 through mpg123; the patch lets it do so without LAME,
# an encoder the programs have no use for.
deps_path="$mpg123_prefix" patches="libsndfile-decode-only.patch"
library sndfile libsndfile build_sndfile -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=ON \
  -DINSTALL_MANPAGES=OFF -DENABLE_CPACK=OFF
sndfile_prefix=$prefix

# Whole: a static SDL 2.26 without its video part refers to functions that
# only that part defines.
deps_path="" patches=""
library sdl2 libsdl2 build_cmake -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
sdl_prefix=$prefix

printf '%s\n' "$qt_prefix" "$jpeg_prefix" "$mpg123_prefix" "$sndfile_prefix" "$sdl_prefix"
