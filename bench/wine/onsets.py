# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
"""When a chime is heard under Wine: the desk's own player, built for
Windows, beside a small Windows program calling PlaySound on the same WAV,
both through Wine's PulseAudio driver into the same PipeWire server, with a
fresh `paplay` started on every trigger as the reference, in one recording.

    python3 bench/wine/onsets.py BUILD_WINDOWS [--triggers N]

BUILD_WINDOWS is the folder scripts/build-windows.sh built in: the two
programs are compiled here against its libraries (the player's link line is
the Windows desk's, less Qt). Every second the player is told to chime, and
half a second later the PlaySound program; every fourth second a rest of 4 s
lets the player's SDL audio go first, so that the first chime after a rest
is among them. A trigger is a line written to the program's standard input.
Onsets are found by pitch as in bench/cue_onsets.py. Prints each program's
onset after its trigger beside paplay's on the same trigger; asserts
nothing.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "e2e"))

import cue_onsets  # noqa: E402
from desk_sound_e2e import CHIME_HZ, SoundServer  # noqa: E402


def build(build_windows, out):
    """Compiles the two programs into `out`; returns their paths."""
    ninja = open(os.path.join(build_windows, "build.ninja")).read()
    desk = ninja[ninja.index("build bin/horavel_desk.exe"):]
    libraries = re.search(r"LINK_LIBRARIES = (.*)", desk).group(1).split()
    kept = [lib if os.path.isabs(lib) or lib.startswith("-") else
            os.path.join(build_windows, lib) for lib in libraries
            if "qt" not in lib.lower() and not lib.endswith(".obj") and
            "horavel_desk_form" not in lib and "horavel_ui" not in lib and
            "horavel_core" not in lib and "horavel_assets" not in lib]
    source = os.path.join(here, "..", "..", "sound")
    player = os.path.join(out, "chime_player.exe")
    subprocess.run(["x86_64-w64-mingw32-g++-posix", "-std=c++20", "-O2", "-static",
                    "-I" + source, os.path.join(here, "chime_player.cpp"), "-o", player] + kept,
                   check=True)
    reference = os.path.join(out, "play_sound.exe")
    subprocess.run(["x86_64-w64-mingw32-gcc", "-O2", os.path.join(here, "play_sound.c"), "-o",
                    reference, "-lwinmm"], check=True)
    return player, reference


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_windows")
    parser.add_argument("--triggers", type=int, default=12)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="horavel-wine-onsets-")
    os.mkdir(os.path.join(folder, "WAV"))
    subprocess.run(cue_onsets.SOUNDS, shell=True, check=True, cwd=folder)
    programs = dict(zip(("desk's player", "PlaySound"), build(args.build_windows, folder)))
    server = SoundServer(folder)
    env = dict(server.env, WINEPREFIX=os.path.join(folder, "wine"), WINEDEBUG="-all",
               WINEARCH="win64", WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY="")
    running = {}
    try:
        subprocess.run(["wineboot", "--init"], env=env, capture_output=True)
        subprocess.run(["wine", "winecfg", "-v", "win10"], env=env, capture_output=True)
        subprocess.run(["wineserver", "--wait"], env=env)
        for name, path in programs.items():
            running[name] = subprocess.Popen(["wine", path], cwd=folder, env=env, text=True,
                                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                             stderr=subprocess.DEVNULL)
        time.sleep(4)
        recording = cue_onsets.Recording(server)
        time.sleep(0.5)
        triggers = []
        start = time.monotonic() + 0.5
        for n in range(args.triggers):
            for offset, name in enumerate(programs):
                at = start + n + offset * 0.5 + (n // 4) * 4.0
                while time.monotonic() < at:
                    time.sleep(0.0005)
                now = time.monotonic()
                running[name].stdin.write("play\n")
                running[name].stdin.flush()
                subprocess.Popen(["paplay", os.path.join(folder, "paplay.wav")], env=server.env)
                triggers.append((name, n, now))
        time.sleep(1.5)
        samples = recording.finish()
        levels = {hz: cue_onsets.level(samples, hz) for hz in (CHIME_HZ, cue_onsets.PAPLAY_HZ)}
        for name in programs:
            rows = []
            for who, n, trigger in triggers:
                if who != name:
                    continue
                at = trigger - recording.zero
                found = [cue_onsets.onset(levels[hz], at - 0.02, at + 0.45)
                         for hz in (CHIME_HZ, cue_onsets.PAPLAY_HZ)]
                if None in found:
                    print(f"   {name}, trigger {n + 1}: not heard", flush=True)
                    continue
                rows.append((n,) + tuple((recording.moment(f[0]) - trigger) * 1000
                                         for f in found))
            if not rows:
                continue
            later = [mine - theirs for n, mine, theirs in rows if n > 0]
            print(f"   {name}: onset after trigger / paplay's, ms: "
                  f"{', '.join(f'{mine:.0f}/{theirs:.0f}' for _, mine, theirs in rows)}", flush=True)
            print(f"   {name}: the first of the process {rows[0][1] - rows[0][2]:+.0f} ms on "
                  f"paplay's; the rest (the first after each rest among them) median "
                  f"{statistics.median(later):+.0f}, worst {max(later):+.0f} ms on paplay's",
                  flush=True)
    finally:
        for proc in running.values():
            if proc.poll() is None:
                proc.stdin.write("quit\n")
                proc.stdin.flush()
                proc.wait(10)
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
        server.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
