#!/usr/bin/env bash
# Builds the Debian package (scripts/build-package.sh: Release, prefix /usr,
# hardened, in build-package/), runs lintian on it and fails on any error or
# warning, installs it with apt so that apt resolves its dependencies, checks
# the installed files, starts each installed command by its name from a
# folder of its own under Xvfb (no window manager) and requires its window and
# no error box, at start-up and after Start, then purges the package again.
# Needs root or sudo.
#
# HORAVEL_JOBS sets the build's parallel jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# id:command:window size. The desk timer is 202x120, the full-screen timer
# covers the screen.
screen=1280x800
apps=(io.horavel.Desk:horavel_desk:202x120 "io.horavel.Screen:horavel_screen:$screen")
data=/usr/share/horavel
programs=/usr/lib/horavel

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# --- inside the X server: the installed commands, started as a user would ---
if [ "${1:-}" = --start-commands ]; then
  here=$(mktemp -d)
  trap 'rm -rf "$here"' EXIT
  cd "$here"
  log=$here/program.log

  # The visible windows a process made (by _NET_WM_PID).
  windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null || true; }
  # Its boxes: dialogs (the main window carries the same title).
  boxes_of() {
    local w
    for w in $(windows_of "$1"); do
      if xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
        echo "$w"
      fi
    done
  }
  # Its main window: the one of the program's size.
  main_window_of() {
    local w
    for w in $(windows_of "$1"); do
      if [ "$(xdotool getwindowgeometry "$w" | sed -n 's/^ *Geometry: //p')" = "$2" ]; then
        echo "$w"
      fi
    done
  }
  alive() { kill -0 "$pid" 2>/dev/null; }
  # until_true SECONDS COMMAND...: polls COMMAND every 0.2 s.
  until_true() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
      [ "$SECONDS" -lt "$end" ] || return 1
      sleep 0.2
    done
  }
  has_box() { [ -n "$(boxes_of "$pid")" ]; }
  shows_something() { ! alive || has_box || [ -n "$(main_window_of "$pid" "$size")" ]; }
  stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }
  said() { sed 's/^/  | /' "$log" >&2; }

  for app in "${apps[@]}"; do
    rest=${app#*:}
    name=${rest%%:*}
    size=${rest#*:}

    # Started by name, from a folder that holds nothing of the program's.
    "$name" >"$log" 2>&1 &
    pid=$!
    if ! until_true 30 shows_something; then
      fail "$name showed nothing within 30 s"; stop; continue
    fi
    if ! alive; then
      fail "$name ended at start-up"; said; continue
    fi
    sleep 2 # a box may follow the window
    if has_box; then
      fail "$name started from $here shows an error box: $(xdotool getwindowname "$(boxes_of "$pid" | head -n 1)")"
      stop; said; continue
    fi
    window=$(main_window_of "$pid" "$size")
    if [ "$(wc -w <<<"$window")" -ne 1 ]; then
      fail "$name shows no single $size window: $(windows_of "$pid" | wc -l) windows"; stop; continue
    fi
    cwd=$(readlink "/proc/$pid/cwd" || true)
    exe=$(readlink "/proc/$pid/exe" || true)
    [ "$cwd" = "$data" ] || fail "$name runs in $cwd, not in $data"
    [ "$exe" = "$programs/$name" ] || fail "$name runs $exe, not $programs/$name"

    # Start (Ctrl+P) opens the reminder sound again in the desk timer; in
    # both, the digits then change within two seconds.
    xdotool windowfocus --sync "$window" || true
    import -window "$window" "$here/before.png"
    xdotool key --clearmodifiers ctrl+p
    sleep 2.5
    if has_box; then
      fail "$name shows an error box after Start (Ctrl+P)"; stop; said; continue
    fi
    import -window "$window" "$here/after.png"
    # compare: 0 the same, 1 different, 2 trouble.
    differ=0
    compare -metric AE "$here/before.png" "$here/after.png" null: 2>/dev/null || differ=$?
    if [ "$differ" -ne 1 ]; then
      fail "$name does not count after Start (Ctrl+P)"; stop; continue
    fi
    alive || { fail "$name ended after Start"; said; continue; }
    ok "$name started from $here: window $window, $size, running $exe in $cwd, counting, no error box"
    stop
  done

  # The same watch sees the box when there is one: the desk program itself,
  # started away from its sounds, must show it.
  name=horavel_desk
  size=202x120
  "$programs/$name" >"$log" 2>&1 &
  pid=$!
  if until_true 30 has_box; then
    ok "$programs/$name started from $here shows its error box (the watch sees a box)"
  else
    fail "$programs/$name started from $here shows no error box: the watch cannot see one"
  fi
  stop
  exit $((failures != 0))
fi

# --- build the package --------------------------------------------------------
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

./scripts/install-deps.sh
./scripts/build-package.sh
deb=$(echo "$root"/build-package/horavel_*.deb)
echo "Package: $deb"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-package/CMakeCache.txt)
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = horavel ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project is '$version'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
echo "Depends: $depends"
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
# The libraries come from dpkg-shlibdeps, the plugins, SDL2 and the font by name.
# Debian 13 renamed the libraries whose interface holds a time_t with a "t64"
# suffix (libqt6core6t64).
for dep in libqt6widgets6 libqt6gui6 libqt6core6 libsdl2-2.0-0 libsndfile1 \
           libjpeg62-turbo libstdc++6 libc6 qt6-qpa-plugins fonts-wqy-zenhei; do
  if ! grep -qxF -e "$dep" -e "${dep}t64" <<<"$depends_names"; then
    fail "Depends lacks $dep"
  fi
done

# --- web addresses ------------------------------------------------------------
# The package names the maker's homepage only when one was set (HORAVEL_HOMEPAGE)
# and no other site, bar the copyright format's own address.
homepage=$(sed -n 's/^HORAVEL_HOMEPAGE:STRING=//p' build-package/CMakeCache.txt)
copyright_format=https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
unpacked=$(mktemp -d)
dpkg-deb -x "$deb" "$unpacked"
copyright_file=$unpacked/usr/share/doc/horavel/copyright
metainfo_files=("$unpacked"/usr/share/metainfo/*.metainfo.xml)
links_failures=$failures
# Every http(s) address in the control fields, the copyright, the metainfo,
# the desktop entries and the manual pages, each after the file it stands in.
addresses_in() { { grep -oE 'https?://[^][:space:]"<>()]*' || true; } | sed "s|^|$1 |"; }
{
  dpkg-deb -f "$deb" | addresses_in control
  for file in "$copyright_file" "${metainfo_files[@]}" "$unpacked"/usr/share/applications/*.desktop; do
    addresses_in "${file#"$unpacked"}" <"$file"
  done
  for file in $(find "$unpacked/usr/share/man" -name '*.gz'); do
    zcat "$file" | addresses_in "${file#"$unpacked"}"
  done
} >"$unpacked.addresses"
while read -r where address; do
  if [ "$address" != "$copyright_format" ] && { [ -z "$homepage" ] || [[ "$address" != "${homepage%/}"* ]]; }; then
    fail "the package names $address (in $where), which is not its homepage ('$homepage')"
  fi
done <"$unpacked.addresses"
if [ -z "$homepage" ]; then
  [ -z "$(field Homepage)" ] || fail "the package has a Homepage without a homepage set: $(field Homepage)"
  grep -q '^Source:' "$copyright_file" && fail "the copyright names a Source without a homepage set"
  for metainfo in "${metainfo_files[@]}"; do
    grep -Eq '<url |<screenshots>' "$metainfo" && fail "${metainfo#"$unpacked"} has links or screenshots without a homepage set"
  done
else
  [ "$(field Homepage)" = "$homepage" ] || fail "Homepage is '$(field Homepage)', not '$homepage'"
  grep -qx "Source: $homepage" "$copyright_file" || fail "the copyright's Source is not $homepage"
fi
rm -rf "$unpacked" "$unpacked.addresses"
[ "$failures" -eq "$links_failures" ] && ok "web addresses: ${homepage:-no homepage set}, and no other site named"

# --- Debian's checker ---------------------------------------------------------
# Informational tags are shown too, and the package's own overrides (O:, with
# their reasons); errors and warnings fail the check.
echo "lintian $(lintian --version | sed 's/^Lintian v//'):"
lintian_out=$(lintian --display-info --show-overrides "$deb" 2>&1) || true
[ -z "$lintian_out" ] || sed 's/^/  | /' <<<"$lintian_out"
grep -Eq '^[A-Z]: ' <<<"$lintian_out" || echo "  (no tags)"
if grep -Eq '^(E|W): ' <<<"$lintian_out"; then
  fail "lintian reports $(grep -Ec '^E: ' <<<"$lintian_out") error(s) and $(grep -Ec '^W: ' <<<"$lintian_out") warning(s)"
else
  ok "lintian: no errors or warnings"
fi

# --- install it ---------------------------------------------------------------
installed=0
remove_package() {
  if [ "$installed" -eq 1 ]; then
    echo "Purging horavel"
    $SUDO apt-get purge -y -qq horavel >/dev/null
  fi
}
trap remove_package EXIT

if dpkg-query -W -f='${Status}' horavel 2>/dev/null | grep -q 'install ok installed'; then
  $SUDO apt-get purge -y -qq horavel >/dev/null
fi
installed=1
$SUDO apt-get install -y -qq "$deb"

# --- the installed files ------------------------------------------------------
owned() {
  if [ ! -e "$1" ]; then
    fail "$1 is not installed"
    return 1
  fi
  dpkg -S "$1" 2>/dev/null | grep -q '^horavel:' || fail "$1 does not belong to horavel"
}

installed_failures=$failures
for app in "${apps[@]}"; do
  rest=${app#*:}
  name=${rest%%:*}
  program=$programs/$name
  if owned "$program"; then
    [ -x "$program" ] || fail "$program is not executable"
    if readelf -d "$program" | grep -Eq 'R(UN)?PATH'; then
      fail "$program keeps a run path: $(readelf -d "$program" | grep -E 'R(UN)?PATH')"
    fi
    if ldd "$program" | grep -q 'not found'; then
      fail "$program misses libraries: $(ldd "$program" | grep 'not found')"
    fi
    if readelf -S "$program" | grep -Eq ' \.(symtab|debug_info|comment) '; then
      fail "$program is not stripped"
    fi
  fi
  command=/usr/bin/$name
  if owned "$command"; then
    [ -x "$command" ] || fail "$command is not executable"
  fi
  for page in /usr/share/man/man1/$name.1.gz /usr/share/man/zh_CN/man1/$name.1.gz; do
    if owned "$page"; then
      warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
      [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
    fi
  done
  [ "$(man -w "$name")" = "/usr/share/man/man1/$name.1.gz" ] || fail "man $name finds '$(man -w "$name")'"
done

for sound in Sound.mp3 Ding.wav; do
  owned "$data/WAV/$sound" && { cmp -s "$data/WAV/$sound" "assets/WAV/$sound" || fail "$data/WAV/$sound differs from assets/WAV/$sound"; }
done

for size in 16 22 24 32 48 64 96 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/horavel.png
  owned "$icon" && { cmp -s "$icon" "assets/icons/horavel_$size.png" || fail "$icon differs from assets/icons/horavel_$size.png"; }
done
icon=/usr/share/icons/hicolor/scalable/apps/horavel.svg
owned "$icon" && { cmp -s "$icon" assets/icons/horavel.svg || fail "$icon differs from assets/icons/horavel.svg"; }

doc=/usr/share/doc/horavel
owned "$doc/copyright" && { grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" || fail "$doc/copyright is not machine-readable"; }
owned "$doc/changelog.gz" && { zcat "$doc/changelog.gz" | head -n 1 | grep -q "^horavel ($version) " || fail "$doc/changelog.gz does not begin with version $version"; }

desktop_value() { sed -n "s/^$2=//p" "$1" | head -n 1; }

for app in "${apps[@]}"; do
  id=${app%%:*}
  rest=${app#*:}
  name=${rest%%:*}
  desktop=/usr/share/applications/$id.desktop
  metainfo=/usr/share/metainfo/$id.metainfo.xml
  owned "$desktop" || continue
  owned "$metainfo" || continue
  desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
  # Strict, less what validate-metainfo.sh accepts (and says why).
  sh packaging/validate-metainfo.sh appstreamcli validate "$homepage" "$metainfo" | sed 's/^/  | /' ||
    fail "appstreamcli validate $metainfo"
  [ "$(desktop_value "$desktop" Exec)" = "/usr/bin/$name" ] || fail "$desktop: Exec is not /usr/bin/$name"
  [ "$(desktop_value "$desktop" Icon)" = horavel ] || fail "$desktop: Icon is not horavel"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "$metainfo does not launch $id.desktop"
  grep -q "<binary>$name</binary>" "$metainfo" || fail "$metainfo does not provide $name"
done
[ "$failures" -eq "$installed_failures" ] && ok "installed files"

# --- start the installed commands ---------------------------------------------
# With a bare environment, so nothing from this shell or the build helps them,
# on an X server that cannot reset under them (-noreset).
if env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME="${HOME:-/root}" \
     xvfb-run -a -s "-screen 0 ${screen}x24 -noreset" "$root/scripts/check-package.sh" --start-commands; then
  ok "the installed commands start from any folder"
else
  fail "the installed commands (above)"
fi

# --- purge it -----------------------------------------------------------------
remove_package
installed=0
for leftover in /usr/bin/horavel_desk /usr/bin/horavel_screen "$programs" "$data" \
                /usr/share/applications/io.horavel.Desk.desktop /usr/share/doc/horavel; do
  [ ! -e "$leftover" ] || fail "$leftover is left after apt-get purge"
done
# Purged, dpkg keeps no files or settings of it: no status but not-installed.
status=$(dpkg-query -W -f='${Status}' horavel 2>/dev/null || true)
case "$status" in
  "" | *" not-installed") ;;
  *) fail "horavel is '$status' after apt-get purge" ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "check-package: $failures failure(s)" >&2
  exit 1
fi
echo "check-package: all checks passed"
