#!/usr/bin/env bash
# Builds the Debian package (Release, prefix /usr, in build-package/), installs
# it with apt so that apt resolves its dependencies, checks the installed
# files, starts each installed program the way its desktop entry does (in the
# entry's Path, under Xvfb) and checks it keeps running with a mapped window,
# then removes the package again. Needs root or sudo.
#
# HORAVEL_JOBS sets the build's parallel jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=build-package
jobs=${HORAVEL_JOBS:-$(nproc)}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

./scripts/install-deps.sh

# --- build the package -------------------------------------------------------
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" --target horavel_desk horavel_screen -j"$jobs"
rm -f "$build"/horavel_*.deb
(cd "$build" && cpack -G DEB)
shopt -s nullglob
debs=("$build"/horavel_*.deb)
shopt -u nullglob
if [ ${#debs[@]} -ne 1 ]; then
  echo "FAIL: expected one horavel_*.deb in $build, found ${#debs[@]}" >&2
  exit 1
fi
deb="$root/${debs[0]}"
echo "Package: $deb"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = horavel ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project is '$version'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
echo "Depends: $depends"
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
# The libraries come from dpkg-shlibdeps, the plugins and the font by name.
for dep in libqt6widgets6 libqt6gui6 libqt6core6 libsdl2-mixer-2.0-0 libmpg123-0 \
           libjpeg62-turbo libstdc++6 libc6 qt6-qpa-plugins fonts-wqy-zenhei; do
  if ! grep -qxF "$dep" <<<"$depends_names"; then
    fail "Depends lacks $dep"
  fi
done

# --- install it --------------------------------------------------------------
installed=0
remove_package() {
  if [ "$installed" -eq 1 ]; then
    echo "Removing horavel"
    $SUDO apt-get remove -y -qq horavel >/dev/null
  fi
}
trap remove_package EXIT

if dpkg-query -W -f='${Status}' horavel 2>/dev/null | grep -q 'install ok installed'; then
  $SUDO apt-get remove -y -qq horavel >/dev/null
fi
installed=1
$SUDO apt-get install -y -qq "$deb"

# --- the installed files -----------------------------------------------------
# id:program
apps=(io.horavel.Desk:horavel_desk io.horavel.Screen:horavel_screen)
data=/usr/share/horavel

owned() {
  if [ ! -e "$1" ]; then
    fail "$1 is not installed"
    return 1
  fi
  dpkg -S "$1" 2>/dev/null | grep -q '^horavel:' || fail "$1 does not belong to horavel"
}

for app in "${apps[@]}"; do
  program=/usr/bin/${app#*:}
  owned "$program" || continue
  [ -x "$program" ] || fail "$program is not executable"
  if readelf -d "$program" | grep -Eq 'R(UN)?PATH'; then
    fail "$program keeps a run path: $(readelf -d "$program" | grep -E 'R(UN)?PATH')"
  fi
  if ldd "$program" | grep -q 'not found'; then
    fail "$program misses libraries: $(ldd "$program" | grep 'not found')"
  fi
done

for sound in Sound.mp3 Ding.wav; do
  owned "$data/WAV/$sound" && { cmp -s "$data/WAV/$sound" "assets/WAV/$sound" || fail "$data/WAV/$sound differs from assets/WAV/$sound"; }
done

for size in 32 48 64 96 128; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/horavel.png
  owned "$icon" && { cmp -s "$icon" "assets/icons/horavel_$size.png" || fail "$icon differs from assets/icons/horavel_$size.png"; }
done

desktop_value() { sed -n "s/^$2=//p" "$1" | head -n 1; }

for app in "${apps[@]}"; do
  id=${app%%:*}
  desktop=/usr/share/applications/$id.desktop
  metainfo=/usr/share/metainfo/$id.metainfo.xml
  owned "$desktop" || continue
  owned "$metainfo" || continue
  desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
  appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli validate $metainfo"
  [ "$(desktop_value "$desktop" Path)" = "$data" ] || fail "$desktop: Path is not $data"
  [ "$(desktop_value "$desktop" Exec)" = "/usr/bin/${app#*:}" ] || fail "$desktop: Exec is not /usr/bin/${app#*:}"
  [ "$(desktop_value "$desktop" Icon)" = horavel ] || fail "$desktop: Icon is not horavel"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "$metainfo does not launch $id.desktop"
  grep -q "<binary>${app#*:}</binary>" "$metainfo" || fail "$metainfo does not provide ${app#*:}"
done
[ "$failures" -eq 0 ] && ok "installed files"

# --- start the installed programs --------------------------------------------
# As a launcher would: in the entry's Path, with the entry's Exec, and with a
# bare environment so nothing from this shell or the build helps the program.
# Each must show exactly one window, of its own size: the desk timer is
# 202x120, the full-screen timer covers the 1280x800 screen. (A missing sound
# shows an error box instead of the desk window.)
screen=1280x800
for app in io.horavel.Desk:horavel_desk:202x120 io.horavel.Screen:horavel_screen:$screen; do
  id=${app%%:*}
  rest=${app#*:}
  class=${rest%%:*}
  size=${rest#*:}
  desktop=/usr/share/applications/$id.desktop
  [ -f "$desktop" ] || continue
  path=$(desktop_value "$desktop" Path)
  exec_line=$(desktop_value "$desktop" Exec)
  log=$(mktemp)
  if env -i HOME="${HOME:-/root}" PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
       xvfb-run -a -s "-screen 0 ${screen}x24 -noreset" bash -c '
         path=$1 exec_line=$2 class=$3 log=$4 size=$5
         cd "$path" || exit 1
         $exec_line >"$log" 2>&1 & pid=$!
         stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
         if ! window=$(timeout 15 xdotool search --sync --onlyvisible --class "^$class\$" | head -n 1) \
              || [ -z "$window" ]; then
           echo "no visible $class window"; stop; exit 1
         fi
         sleep 3
         if ! kill -0 "$pid" 2>/dev/null; then
           wait "$pid"; echo "$class exited with status $? within 3 s"; exit 1
         fi
         windows=$(xdotool search --onlyvisible --class "^$class\$")
         if [ "$(wc -l <<<"$windows")" -ne 1 ]; then
           echo "$class shows $(wc -l <<<"$windows") windows"; stop; exit 1
         fi
         window=$windows
         geometry=$(xdotool getwindowgeometry "$window" | sed -n "s/^ *Geometry: //p")
         if [ "$geometry" != "$size" ]; then
           echo "$class shows a $geometry window ($(xdotool getwindowname "$window")), not $size"; stop; exit 1
         fi
         if ! xwininfo -id "$window" | grep -q "Map State: IsViewable"; then
           echo "$class window $window is not viewable"; stop; exit 1
         fi
         echo "$class: window $window, $geometry, running in $(readlink /proc/$pid/cwd)"
         stop
         exit 0
       ' _ "$path" "$exec_line" "$class" "$log" "$size"; then
    ok "$id starts from $path"
  else
    fail "$id did not start from $path"
    sed 's/^/  | /' "$log" >&2
  fi
  rm -f "$log"
done

# --- remove it ---------------------------------------------------------------
remove_package
installed=0
for leftover in /usr/bin/horavel_desk /usr/bin/horavel_screen "$data" \
                /usr/share/applications/io.horavel.Desk.desktop; do
  [ ! -e "$leftover" ] || fail "$leftover is left after apt-get remove"
done

if [ "$failures" -ne 0 ]; then
  echo "check-package: $failures failure(s)" >&2
  exit 1
fi
echo "check-package: all checks passed"
