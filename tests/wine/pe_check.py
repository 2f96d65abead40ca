# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
"""What Windows reads from a program's file before it runs it.

    python3 pe_check.py EPOCH PROGRAM.exe... [--no-path DIR...]

Each program must carry an application manifest that asks for the invoker's
rights (never elevation), names Windows 10/11 as supported (else Windows runs
it in a compatibility mode) and declares per-monitor DPI awareness, as Qt sets
it at start-up. Its header must say it is aware of terminal servers (Remote
Desktop), and hold no build time: the link date is EPOCH, the commit's, or
none. Nor may the file hold any DIR given (the checkout, the build folder,
the libraries' cache), in UTF-8 or UTF-16: a path there makes the download
differ from machine to machine. Read with pefile, on the build machine.
"""

import sys
import xml.etree.ElementTree as ET

import pefile

RT_MANIFEST = 24
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPAT = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"


def manifests(pe):
    """The RT_MANIFEST resources, as (id, bytes)."""
    found = []
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != RT_MANIFEST:
            continue
        for name in kind.directory.entries:
            for lang in name.directory.entries:
                data = lang.data.struct
                found.append((name.id, pe.get_data(data.OffsetToData, data.Size)))
    return found


def check_program(path, epoch):
    faults = []
    pe = pefile.PE(path)
    found = manifests(pe)
    # Windows reads manifest 1 of an .exe; a second one would be ignored.
    if [i for i, _ in found] != [1]:
        return [f"manifests {[i for i, _ in found]}, not the one with id 1"]
    root = ET.fromstring(found[0][1])

    levels = [(e.get("level"), e.get("uiAccess"))
              for e in root.iter(f"{{{ASM_V3}}}requestedExecutionLevel")]
    if levels != [("asInvoker", "false")]:
        faults.append(f"execution level {levels}, not asInvoker without uiAccess")
    oses = [e.get("Id") for e in root.iter(f"{{{COMPAT}}}supportedOS")]
    if WINDOWS_10 not in oses:
        faults.append(f"supportedOS {oses} lacks Windows 10/11")
    aware = [e.text for e in root.iter(f"{{{SETTINGS_2005}}}dpiAware")]
    awareness = [e.text for e in root.iter(f"{{{SETTINGS_2016}}}dpiAwareness")]
    # dpiAwareness is read from Windows 10 1607 on, dpiAware before it.
    if aware != ["true/pm"] or awareness != ["PerMonitorV2"]:
        faults.append(f"DPI awareness {aware} {awareness}, not per monitor (v2)")

    flags = pe.OPTIONAL_HEADER.DllCharacteristics
    if not flags & pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE"]:
        faults.append(f"not terminal-server aware (DllCharacteristics {flags:#06x})")
    stamp = pe.FILE_HEADER.TimeDateStamp
    if stamp not in (0, epoch):
        faults.append(f"link date {stamp}, neither the commit's {epoch} nor none")
    return faults


def paths_in(path, dirs):
    with open(path, "rb") as f:
        data = f.read()
    return [f"holds the path {d}" for d in dirs
            if d.encode() in data or d.encode("utf-16-le") in data]


def main():
    epoch = int(sys.argv[1])
    programs, dirs = sys.argv[2:], []
    if "--no-path" in programs:
        at = programs.index("--no-path")
        programs, dirs = programs[:at], programs[at + 1:]
    failed = False
    for path in programs:
        faults = check_program(path, epoch) + paths_in(path, dirs)
        for fault in faults:
            print(f"FAIL {path}: {fault}")
        if not faults:
            print(f"ok   {path}")
        failed |= bool(faults)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
