#!/bin/sh
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Validates AppStream metainfo with `appstreamcli validate` or `validate-tree`
# (--no-net --strict) and fails on every issue it reports but two, each
# accepted only where it applies:
#
# - url-homepage-missing (a warning of AppStream 1.0, Debian 13's), when no
#   homepage is set (HORAVEL_HOMEPAGE empty). Horavel has no site of its own:
#   its metadata names none rather than an address that does not exist, and
#   software centres show no homepage link. A packager who sets a homepage
#   gets it in the metainfo, and then this warning fails like any other.
# - unknown-tag developer (an info of AppStream 0.16, Debian 12's). The
#   <developer> element that names the maker came with AppStream 1.0, which
#   deprecates the <developer_name> before it; 0.16 passes over it, so
#   Debian 12's software centres show no maker's name.
#
#   validate-metainfo.sh APPSTREAMCLI validate|validate-tree HOMEPAGE PATH...
set -u
cli=$1
command=$2
homepage=$3
shift 3

version=$("$cli" --version | sed -n 's/^AppStream version: *//p')
out=$("$cli" "$command" --no-net --strict "$@" 2>&1)
status=$?
printf '%s\n' "$out"

# Each issue is a line "L: <component>:<line>: <tag> [<detail>]", L its level
# (indented under its file's name by validate-tree).
issues=$(printf '%s\n' "$out" | grep -E '^ *[A-Z]: ')
unaccepted=$(printf '%s\n' "$issues" | while read -r level where tag detail; do
  [ -n "$level" ] || continue
  case "$tag $detail" in
    "url-homepage-missing ") [ -z "$homepage" ] && continue ;;
    "unknown-tag developer") case $version in 0.*) continue ;; esac ;;
  esac
  printf '%s %s %s %s\n' "$level" "$where" "$tag" "$detail"
done)

if [ -n "$unaccepted" ]; then
  echo "validate-metainfo: AppStream $version: invalid:" >&2
  printf '%s\n' "$unaccepted" >&2
  exit 1
fi
if [ "$status" -ne 0 ] && [ -z "$issues" ]; then
  echo "validate-metainfo: appstreamcli $command failed ($status) without naming an issue" >&2
  exit 1
fi
[ -z "$issues" ] || echo "validate-metainfo: AppStream $version: valid; the issues above are accepted"
exit 0
