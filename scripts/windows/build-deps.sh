#!/usr/bin/env bash
# Cross-builds, once, the libraries the Windows programs link statically:
# Qt (qtbase), libjpeg-turbo, mpg123, LAME, libsndfile and SDL2, each from
# Debian's own source package. Each is installed in a cache folder outside
# the checkout, named after its version and build options, so that only a new
# machine (or a change of options) pays for a build.
#
#   scripts/windows/build-deps.sh      prints the prefixes, one per line, last
#
# HORAVEL_WINDOWS_CACHE chooses the cache (default ~/.cache/horavel-windows).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
toolchain="$top/cmake/mingw-w64-x86_64.cmake"
cache="${HORAVEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/horavel-windows}"
jobs="$(nproc)"
mkdir -p "$cache/src"

log() { printf '[windows deps] %s\n' "$*" >&2; }

# Source packages need a deb-src entry next to the deb one.
ensure_deb_src() {
  if grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  log "adding a deb-src entry for Debian's source packages"
  $sudo tee /etc/apt/sources.list.d/horavel-deb-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $sudo apt-get update -qq
}

# Unpacks Debian's source package (upstream source with Debian's patches)
# into $cache/src and prints its folder.
source_of() {
  local pkg=$1 dir
  dir=$(find "$cache/src" -maxdepth 1 -type d -name "$pkg-*" | head -n 1)
  if [ -z "$dir" ]; then
    ensure_deb_src
    log "fetching Debian's source of $pkg"
    # Some upstream signatures (.asc) are listed but not served; the tarballs
    # themselves are checked against the .dsc below.
    (cd "$cache/src" && apt-get source --download-only -qq "$pkg" >/dev/null 2>&1) || true
    local dsc
    dsc=$(find "$cache/src" -maxdepth 1 -name "${pkg}_*.dsc" | head -n 1)
    [ -n "$dsc" ] || { log "apt-get source $pkg fetched nothing"; exit 1; }
    dir="$cache/src/$pkg-$(sed -n 's/^Version: \(.*\)-[^-]*$/\1/p' "$dsc")"
    if ! (cd "$cache/src" && dpkg-source -x "$dsc" "$dir" >/dev/null 2>&1); then
      rm -rf "$dir"
      (cd "$cache/src" && awk '/^Checksums-Sha256:/{f=1;next} /^[^ ]/{f=0} f{print $1"  "$3}' "$dsc" \
        | grep -v '\.asc$' | sha256sum -c --quiet) || { log "$pkg: checksum mismatch"; exit 1; }
      mkdir -p "$dir"
      tar -xf "$(find "$cache/src" -maxdepth 1 -name "${pkg}_*.orig.tar.*" ! -name '*.asc' | head -n 1)" \
        -C "$dir" --strip-components=1
      tar -xf "$(find "$cache/src" -maxdepth 1 -name "${pkg}_*.debian.tar.*" | head -n 1)" -C "$dir"
      if [ -f "$dir/debian/patches/series" ]; then
        grep -v '^#' "$dir/debian/patches/series" | while read -r patch _; do
          [ -n "$patch" ] && patch -s -d "$dir" -p1 <"$dir/debian/patches/$patch"
        done
      fi
    fi
  fi
  printf '%s\n' "$dir"
}

# Shows a build's progress as one line every 5 % instead of every command.
progress() {
  local line done total p next=0
  while IFS= read -r line; do
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]} p=$((100 * done / total))
    if [ "$p" -ge "$next" ]; then
      log "$1: $p % ($done of $total steps, $(( ($(date +%s) - start) / 60 )) min so far)"
      next=$((p - p % 5 + 5))
    fi
  done
}

# Runs "$@" with its output in $log_file; on failure shows the end of it.
quietly() {
  local log_file=$1; shift
  if ! "$@" >"$log_file" 2>&1; then
    log "failed: $*"; tail -n 40 "$log_file" >&2; exit 1
  fi
}

key() { printf '%s' "$*" | sha256sum | cut -c1-12; }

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
  -DFEATURE_jpeg=OFF -DFEATURE_sql=OFF -DFEATURE_graphicsview=OFF -DFEATURE_mdiarea=OFF
  -DFEATURE_filedialog=OFF -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF
  -DFEATURE_inputdialog=OFF -DFEATURE_wizard=OFF -DFEATURE_progressdialog=OFF
  -DFEATURE_errormessage=OFF -DFEATURE_calendarwidget=OFF -DFEATURE_dockwidget=OFF
  -DFEATURE_undoview=OFF -DFEATURE_columnview=OFF -DFEATURE_datawidgetmapper=OFF
  -DFEATURE_fontcombobox=OFF -DFEATURE_keysequenceedit=OFF
  # Debian's tarball leaves out the Wintab headers
  -DFEATURE_tabletevent=OFF
)
qt_prefix="$cache/qt-6.4.2-$(key "${qt_options[@]}")"
if [ ! -f "$qt_prefix/.done" ]; then
  src=$(source_of qt6-base)
  # Qt 6.4.2's Windows style includes the input dialog's header whether or
  # not that dialog is built.
  vista="$src/src/plugins/styles/windowsvista/qwindowsvistastyle_p_p.h"
  if ! grep -q 'QT_CONFIG(inputdialog)' "$vista"; then
    sed -i 's|^#include <qinputdialog.h>$|#if QT_CONFIG(inputdialog)\n#include <qinputdialog.h>\n#endif|' "$vista"
  fi
  build="$cache/build-qt"
  rm -rf "$build" "$qt_prefix"
  log "building Qt 6.4.2 for Windows into $qt_prefix"
  log "this happens once per machine and takes about 25 minutes on two idle cores"
  start=$(date +%s)
  quietly "$cache/qt-configure.log" cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$qt_prefix" "${qt_options[@]}"
  set -o pipefail
  if ! cmake --build "$build" -j"$jobs" 2>&1 | tee "$cache/qt-build.log" | progress Qt; then
    log "Qt's build failed; the end of $cache/qt-build.log:"; grep -m 20 -B2 -A10 'error' "$cache/qt-build.log" >&2 || tail -n 40 "$cache/qt-build.log" >&2
    exit 1
  fi
  quietly "$cache/qt-install.log" cmake --install "$build"
  touch "$qt_prefix/.done"
  rm -rf "$build"
  log "Qt took $(( ($(date +%s) - start) / 60 )) minutes"
fi

# ------------------------------------------- the smaller libraries
# cmake_lib NAME PACKAGE OPTIONS...: a CMake project from a source package.
cmake_lib() {
  local name=$1 pkg=$2; shift 2
  local prefix="$cache/$name-$(key "$pkg" "$@")"
  if [ ! -f "$prefix/.done" ]; then
    local src build="$cache/build-$name"
    src=$(source_of "$pkg")
    rm -rf "$build" "$prefix"
    log "building $name for Windows"
    quietly "$cache/$name-configure.log" cmake -S "$src" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DCMAKE_BUILD_TYPE=Release -DHORAVEL_WINDOWS_PREFIXES="${deps_path:-}" "$@"
    quietly "$cache/$name-build.log" cmake --build "$build" -j"$jobs"
    quietly "$cache/$name-install.log" cmake --install "$build"
    touch "$prefix/.done"
    rm -rf "$build"
  fi
  printf '%s\n' "$prefix"
}

# autotools_lib NAME PACKAGE CONFIGURE-OPTIONS...
autotools_lib() {
  local name=$1 pkg=$2; shift 2
  local prefix="$cache/$name-$(key "$pkg" "$@")"
  if [ ! -f "$prefix/.done" ]; then
    local src build="$cache/build-$name"
    src=$(source_of "$pkg")
    rm -rf "$build" "$prefix"
    mkdir -p "$build"
    log "building $name for Windows"
    (cd "$build" && quietly "$cache/$name-configure.log" "$src/configure" \
      --host=x86_64-w64-mingw32 --prefix="$prefix" --enable-static --disable-shared \
      CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix "$@")
    quietly "$cache/$name-build.log" make -C "$build" -j"$jobs"
    quietly "$cache/$name-install.log" make -C "$build" install
    touch "$prefix/.done"
    rm -rf "$build"
  fi
  printf '%s\n' "$prefix"
}

jpeg_prefix=$(cmake_lib jpeg libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF)
mpg123_prefix=$(autotools_lib mpg123 mpg123 --disable-modules --with-default-audio=dummy \
  --with-audio=dummy --disable-components --enable-libmpg123)
lame_prefix=$(autotools_lib lame lame --disable-frontend --disable-decoder --disable-gtktest)
deps_path="$mpg123_prefix;$lame_prefix"
sndfile_prefix=$(cmake_lib sndfile libsndfile -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=ON \
  -DINSTALL_MANPAGES=OFF -DENABLE_CPACK=OFF)
# libsndfile's package file looks for its MP3 libraries with Find modules
# that it does not install; they go beside it, where the programs' build
# looks for them.
sndfile_modules="$sndfile_prefix/lib/cmake/SndFile"
if [ ! -f "$sndfile_modules/FindMPG123.cmake" ]; then
  sndfile_src=$(source_of libsndfile)
  cp "$sndfile_src/cmake/Findmp3lame.cmake" "$sndfile_modules/Findmp3lame.cmake"
  cp "$sndfile_src/cmake/FindMpg123.cmake" "$sndfile_modules/FindMPG123.cmake"
fi
deps_path=""
# Whole: a static SDL 2.26 without its video part refers to functions that
# only that part defines.
sdl_prefix=$(cmake_lib sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)

printf '%s\n' "$qt_prefix" "$jpeg_prefix" "$mpg123_prefix" "$lame_prefix" "$sndfile_prefix" "$sdl_prefix"
