#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Clean Debian systems for building and testing the package, made once with
# debootstrap (--variant=buildd: build-essential and apt) from the archive this
# machine's apt already uses, and kept outside the checkout:
#
#   scripts/debian-chroot.sh make SUITE
#       makes the system of SUITE (bookworm, trixie) if it is not there
#   scripts/debian-chroot.sh run SUITE [--bind HOST:INSIDE]... -- COMMAND...
#       runs COMMAND as root in a throwaway copy of it: an overlay whose
#       changes are dropped when COMMAND ends, so every run starts clean
#   scripts/debian-chroot.sh path SUITE
#       prints the folder of the system itself
#
# The systems live in $HORAVEL_CHROOT_CACHE (default ~/.cache/horavel-chroots),
# one folder per suite; beside them, the packages apt downloads (bound into
# every run, so a second run downloads nothing) and ccache's cache
# (/var/cache/ccache inside). Needs root (or sudo).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache="${HORAVEL_CHROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/horavel-chroots}"
source "$here/debian-archive.sh"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
log() { printf '[chroot %s] %s\n' "$suite" "$*" >&2; }
usage() { echo "usage: scripts/debian-chroot.sh make SUITE | path SUITE | run SUITE [--bind HOST:INSIDE]... -- COMMAND..." >&2; exit 2; }

[ $# -ge 2 ] || usage
action=$1 suite=$2
shift 2
case "$suite" in bookworm | trixie) ;; *) echo "debian-chroot: unknown suite '$suite'" >&2; exit 2 ;; esac
root="$cache/$suite/root"

make_system() {
  [ ! -f "$root/.made-merged-usr" ] || return 0
  command -v debootstrap >/dev/null || {
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends debootstrap
  }
  local url
  url=$(debian_archive_url main)
  [ -n "$url" ] || { log "no Debian archive found in apt's sources"; exit 1; }
  log "making a clean $suite system in $root from $url (once)"
  $sudo rm -rf "$root"
  mkdir -p "$cache/$suite/archives"
  # Merged /usr, as Debian 13 requires of a system it upgrades (base-files
  # refuses one without it); debootstrap's buildd variant leaves it out on
  # Debian 12 unless asked.
  if ! $sudo debootstrap --variant=buildd --merged-usr --cache-dir="$cache/$suite/archives" "$suite" "$root" "$url" \
    >"$cache/$suite/debootstrap.log" 2>&1; then
    log "debootstrap failed; the end of $cache/$suite/debootstrap.log:"
    tail -n 20 "$cache/$suite/debootstrap.log" >&2
    exit 1
  fi
  debian_archive_sources "$suite" | $sudo tee "$root/etc/apt/sources.list.d/debian.sources" >/dev/null
  $sudo rm -f "$root/etc/apt/sources.list"
  # apt keeps what it downloads (the cache folder is bound over its own).
  echo 'APT::Keep-Downloaded-Packages "true";' | $sudo tee "$root/etc/apt/apt.conf.d/50horavel-keep" >/dev/null
  echo 'Acquire::Languages "none";' | $sudo tee "$root/etc/apt/apt.conf.d/50horavel-languages" >/dev/null
  $sudo touch "$root/.made-merged-usr"
  log "made"
}

case "$action" in
  make) make_system; exit 0 ;;
  path) echo "$root"; exit 0 ;;
  run) ;;
  *) usage ;;
esac

binds=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case "$1" in
    --bind) binds+=("$2"); shift 2 ;;
    *) usage ;;
  esac
done
[ "${1:-}" = -- ] && [ $# -ge 2 ] || usage
shift
make_system

mkdir -p "$cache/$suite/archives" "$cache/ccache" "$cache/runs"
# apt locks the shared download folder while it works: runs of one suite take
# turns rather than fail on the lock.
exec 9>"$cache/$suite/.run-lock"
if ! flock -n 9; then
  log "waiting for another run in $suite"
  flock 9
fi
run=$(mktemp -d "$cache/runs/$suite.XXXXXX")
trap '$sudo rm -rf "$run"' EXIT
mkdir -p "$run/upper" "$run/work" "$run/merged"

# A mount namespace of its own: the mounts go with it, however the run ends.
$sudo unshare --mount --propagation private -- bash -c '
  set -e
  root=$1 run=$2 archives=$3 ccache=$4 nbinds=$5; shift 5
  new=$run/merged
  mount -t overlay overlay -o "lowerdir=$root,upperdir=$run/upper,workdir=$run/work" "$new"
  mount --rbind /dev "$new/dev"
  mount -t proc proc "$new/proc"
  mount --rbind /sys "$new/sys"
  mount -t tmpfs tmpfs "$new/tmp"
  mkdir -m 1777 "$new/tmp/.X11-unix"
  mount -t tmpfs tmpfs "$new/run"
  mkdir -p "$new/run/lock"
  mount --bind "$archives" "$new/var/cache/apt/archives"
  mkdir -p "$new/var/cache/ccache"
  mount --bind "$ccache" "$new/var/cache/ccache"
  while [ "$nbinds" -gt 0 ]; do
    outside=${1%%:*} inside=${1#*:}; shift; nbinds=$((nbinds - 1))
    mkdir -p "$new$inside"
    mount --rbind "$outside" "$new$inside"
  done
  cp /etc/resolv.conf "$new/etc/resolv.conf"
  # The system becomes the namespace'"'"'s root (pivot_root, not chroot), so that
  # a command in it may make namespaces of its own (unshare refuses a
  # chrooted caller).
  cd "$new"
  mkdir -p .old-root
  pivot_root . .old-root
  cd /
  umount -l /.old-root
  rmdir /.old-root
  exec /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    CCACHE_DIR=/var/cache/ccache "$@"
' _ "$root" "$run" "$cache/$suite/archives" "$cache/ccache" "${#binds[@]}" "${binds[@]}" "$@"
