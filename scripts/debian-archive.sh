#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# The Debian archives this machine's apt uses, read from its own
# configuration, so that what the project's scripts fetch comes from the
# mirror apt already trusts:
#
#   scripts/debian-archive.sh entries    apt's entries for Debian's archives,
#                                        deb822 stanzas (one-line entries
#                                        rewritten as the same fields)
#   scripts/debian-archive.sh url main   the release archive's address
#   scripts/debian-archive.sh url security  the security archive's address
#   scripts/debian-archive.sh sources SUITE  apt's sources for another
#                                        system of SUITE from the same
#                                        archives (the release, its updates
#                                        and security fixes, as Debian's
#                                        installer writes them)
#
# Sourced, it defines debian_archive_entries, debian_archive_url and
# debian_archive_sources and does nothing else.

# Every apt entry, as deb822 stanzas separated by blank lines. $1 names a
# file to leave out (a twin the caller wrote itself).
debian_archive_all_entries() {
  local skip=${1:-} f
  for f in /etc/apt/sources.list.d/*.sources; do
    if [ -f "$f" ] && [ "$f" != "$skip" ]; then cat "$f"; echo; fi
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && [ "$f" != "$skip" ] || continue
    awk '$1 ~ /^deb(-src)?$/ {
        type = $1; i = 2; opts = ""
        if ($i ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
        print ""; print "Types: " type; print "URIs: " $i; print "Suites: " $(i + 1)
        comps = ""; for (j = i + 2; j <= NF && $j !~ /^#/; j++) comps = comps " " $j
        if (comps != "") print "Components:" comps
        if (match(opts, /signed-by=[^] ]+/)) print "Signed-By: " substr(opts, RSTART + 10, RLENGTH - 10)
        print "" }' "$f"
  done
}

# The entries of type deb for Debian's own archives, known by their keyring or
# their path (another vendor's repository may be listed first), without
# comment lines.
debian_archive_entries() {
  debian_archive_all_entries "${1:-}" | awk '
    BEGIN { RS = ""; ORS = "\n\n" }
    /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t\n]|$)/ &&
    (/debian-archive-keyring/ || /(^|\n)URIs:[^\n]*\/debian(-security)?\/?([ \t\n]|$)/) {
      n = split($0, line, "\n"); out = ""
      for (i = 1; i <= n; i++) if (line[i] !~ /^#/) out = out line[i] "\n"
      printf "%s\n", out
    }'
}

# The address of the release archive (main) or the security one (security),
# without a final slash.
debian_archive_url() {
  debian_archive_entries | awk -v RS='' -v want="$1" '
    {
      security = $0 ~ /(^|\n)Suites:[^\n]*-security/
      if ((want == "security") != security) next
      if (match($0, /(^|\n)URIs:[ \t]*[^ \t\n]+/)) {
        u = substr($0, RSTART, RLENGTH); sub(/^\n?URIs:[ \t]*/, "", u); sub(/\/+$/, "", u); print u; exit
      }
    }'
}

debian_archive_sources() {
  local suite=$1 url security
  url=$(debian_archive_url main)
  [ -n "$url" ] || { echo "no Debian archive found in apt's sources" >&2; return 1; }
  security=$(debian_archive_url security)
  [ -n "$security" ] || security="${url%/debian}/debian-security"
  cat <<EOF
Types: deb
URIs: $url
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $security
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  case "${1:-}" in
    entries) debian_archive_entries ;;
    url) debian_archive_url "${2:?url main or url security}" ;;
    sources) debian_archive_sources "${2:?sources SUITE}" ;;
    *) echo "usage: scripts/debian-archive.sh entries | url main | url security | sources SUITE" >&2; exit 2 ;;
  esac
fi
