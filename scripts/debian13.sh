#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Runs a command from a clean clone of this checkout's HEAD inside a Debian 13
# (trixie) system, made once with debootstrap from the archive this machine's
# apt already uses and kept outside the checkout, so that Horavel is built and
# tested on today's Debian as well as on the machine's own release.
#
#   scripts/debian13.sh                      ./test.sh
#   scripts/debian13.sh -- COMMAND [ARG...]  COMMAND in the clone instead
#   scripts/debian13.sh --make               only make the system
#
# Needs root (or sudo): debootstrap, chroot and mounts. The system lives in
# $HORAVEL_DEBIAN13_CACHE (default ~/.cache/horavel-debian13); the packages
# the project's scripts install there stay for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"
cache="${HORAVEL_DEBIAN13_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/horavel-debian13}"
root="$cache/root"
suite=trixie

log() { printf '[debian 13] %s\n' "$*" >&2; }

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

make_only=no
command=(./test.sh)
case "${1:-}" in
  "") ;;
  --make) make_only=yes ;;
  --) shift; [ $# -gt 0 ] || { echo "usage: scripts/debian13.sh [--make | -- COMMAND...]" >&2; exit 2; }
    command=("$@") ;;
  *) echo "usage: scripts/debian13.sh [--make | -- COMMAND...]" >&2; exit 2 ;;
esac

# The Debian archives this machine's apt uses, from its own configuration.
source scripts/debian-archive.sh

if [ ! -f "$root/.done" ]; then
  command -v debootstrap >/dev/null || {
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends debootstrap
  }
  url=$(debian_archive_url main)
  [ -n "$url" ] || { log "no Debian archive found in apt's sources"; exit 1; }
  log "making a Debian 13 system in $root from $url (once; about 5 minutes)"
  $sudo rm -rf "$root"
  mkdir -p "$cache"
  if ! $sudo debootstrap --variant=minbase --include=ca-certificates,git,sudo \
    "$suite" "$root" "$url" >"$cache/debootstrap.log" 2>&1; then
    log "debootstrap failed; the end of $cache/debootstrap.log:"; tail -n 20 "$cache/debootstrap.log" >&2
    exit 1
  fi
  debian_archive_sources "$suite" | $sudo tee "$root/etc/apt/sources.list.d/debian.sources" >/dev/null
  $sudo rm -f "$root/etc/apt/sources.list"
  $sudo touch "$root/.done"
  log "made"
fi
[ "$make_only" = no ] || exit 0

# A clean clone of HEAD, so that what runs is what is committed.
work="/home/horavel-ci"
$sudo rm -rf "$root$work"
$sudo mkdir -p "$root$work"
$sudo git clone -q --no-hardlinks "$top" "$root$work/horavel"
$sudo cp /etc/resolv.conf "$root/etc/resolv.conf"

log "running: ${command[*]}"
# A mount namespace of its own: the mounts go with it, however the run ends.
$sudo unshare --mount --propagation private -- bash -c '
  set -e
  root=$1; shift
  mount --rbind /dev "$root/dev"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount -t tmpfs tmpfs "$root/tmp"
  # The folder for X sockets that a booted system makes in /tmp (systemd-tmpfiles):
  # weston 14 ends at start-up without it.
  mkdir -m 1777 "$root/tmp/.X11-unix"
  mount -t tmpfs tmpfs "$root/run"
  mkdir -p "$root/run/lock"
  exec chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" CI="${CI:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    bash -c "cd /home/horavel-ci/horavel && exec \"\$@\"" _ "$@"
' _ "$root" "${command[@]}"
