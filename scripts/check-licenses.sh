#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Every committed source file carries a copyright and licence notice, and
# Debian's licensecheck reads from it the licence that debian/copyright gives
# the file (its last matching Files stanza, as the format says). Fails on a
# file with no notice or another licence, naming each.
#
#   scripts/check-licenses.sh
#
# The files that cannot carry a notice are left out: the licence itself,
# the changelogs and Debian's control files whose formats hold no comments,
# the Windows zip's read-me (a user's text, beside the licence it names),
# and binary files (pictures, sounds, the icon), which debian/copyright's
# header covers. (--check=.: licensecheck reads every file named, not only
# the kinds it knows by their names.)
set -euo pipefail
cd "$(dirname "$0")/.."

command -v licensecheck >/dev/null || {
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends licensecheck >/dev/null
}

no_notice='^(LICENSE|packaging/changelog|packaging/windows/README\.txt\.in|debian/changelog|debian/copyright|debian/source/format)$'
mapfile -t files < <(git ls-files | grep -Ev "$no_notice" |
  while read -r f; do
    [ "$(file -b --mime-encoding "$f")" = binary ] || echo "$f"
  done)

licensecheck --machine --copyright --shortname-scheme=debian,spdx --lines=0 --check=. -- "${files[@]}" |
  python3 -c '
import fnmatch, re, sys

# debian/copyright: the Files stanzas in order; the last match wins.
stanzas = []
for para in re.split(r"\n\s*\n", open("debian/copyright", encoding="utf-8").read()):
    fields = {}
    key = None
    for line in para.splitlines():
        if line.startswith((" ", "\t")) and key:
            fields[key] += " " + line.strip()
        elif ":" in line:
            key, value = line.split(":", 1)
            fields[key] = value.strip()
    if "Files" in fields:
        stanzas.append((fields["Files"].split(), fields.get("License", "").split("\n")[0]))

def expected(path):
    found = None
    for patterns, licence in stanzas:
        if any(fnmatch.fnmatchcase(path, p) for p in patterns):
            found = licence
    return found

# licensecheck 3.3 reads SPDX "-or-later" as the version alone and an "OR"
# expression as its first licence: the comparison takes the same from
# debian/copyright.
def canonical(licence):
    first = re.split(r"\s+or\s+", licence.strip(), flags=re.I)[0]
    return first.rstrip("+")

problems = 0
count = 0
for line in sys.stdin:
    path, licence, holder = (line.rstrip("\n").split("\t") + ["", ""])[:3]
    count += 1
    want = expected(path)
    if licence == "UNKNOWN" or holder.startswith("*No copyright"):
        print(f"{path}: no licence or copyright notice (debian/copyright: {want})")
        problems += 1
    elif want is None:
        print(f"{path}: {licence}, but no Files stanza of debian/copyright covers it")
        problems += 1
    elif canonical(licence) != canonical(want):
        print(f"{path}: {licence}, but debian/copyright says {want}")
        problems += 1
print(f"check-licenses: {count} files, {problems} without a matching notice")
sys.exit(1 if problems else 0)
'
