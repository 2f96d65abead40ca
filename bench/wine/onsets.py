# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
"""When the Windows desk's cues are heard under Wine: horavel_desk.exe as
installed from the Windows build's zip, through Wine's PulseAudio driver
into a PipeWire server set up as the sound-server tests set it up, beside a
small Windows program calling PlaySound and a fresh `paplay` on the same
beats, in one recording of the null sink's monitor.

    python3 bench/wine/onsets.py BUILD_WINDOWS PAINT_TIMES [--rounds N]
            [--cores 0,1] [--displays FIRST-LAST] [--sdl-audio-driver NAME]

BUILD_WINDOWS is the folder scripts/build-windows.sh built in (its dist/
holds the zip); PAINT_TIMES is bench/paint_times of a Linux build. The zip
is unpacked as a user would, its two sounds replaced by tones of their own
pitch (440 Hz reminder, 880 Hz chime, as in bench/cue_onsets.py). The desk
runs on an Xvfb of its own with no window manager and is driven with
xdotool as a user would drive it: the time set to 0:00:07 and the reminder
to 6 from the fields and the context menu, then Ctrl+P. Each round starts a
fresh desk and a fresh PlaySound program and makes two runs: the first is
the processes' first sound, the second comes after a rest of some seconds.

The beats: the moment the Start is seen on the screen (the seconds digit
changing to 7), plus whole seconds; the desk's timers start in the same
handler that draws the 7. The reminder's beat is 1 s after it, each chime's
1 s after the one before. PlaySound (a 1800 Hz WAV of the chime's format
and length, bench/wine/play_sound.c) and `paplay` (2400 Hz) are started on
those beats by this script. How exact the beats are is printed beside the
figures: the Start's paint after the key press, and each tick's digit
change against its beat, read from the X server's DAMAGE reports
(paint_times), which come as the pixels change, without polling the
picture.

Each round then runs bench/cue_times built for Windows (the desk's own
window and player, built with `cmake --build BUILD_WINDOWS --target
cue_times`), which prints the moment of each Play on the wall clock; the
references are started as each line is read, and each digit change is set
against its Play, which tells how far the screen's digits (and so the
beats above) are from the Plays themselves.

Runs on two cores (the sound server, Wine and its programs, paplay and this
script; the X server and paint_times stay outside them), quiet, then with
one busy loop beside them on the same two. Prints per run and per
condition: each one's onset after its beat (median, worst), the spread
within a run, the desk's dropouts, and the first sound of a process beside
the first after a rest. Asserts nothing.
"""

import argparse
import glob
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "e2e"))

import cue_onsets  # noqa: E402
import desk_e2e  # noqa: E402
import horavel_e2e  # noqa: E402
from desk_e2e import SECONDS_UNITS, Desk, wait_digits_drawn  # noqa: E402
from desk_sound_e2e import (CHIME_HZ, CHIME_SECONDS, RATE, REMINDER_HZ,  # noqa: E402
                            REMINDER_SECONDS, USUAL_SOUNDS, SoundServer, SoundSession,
                            set_run)

SECONDS, REMINDER = 7, 6
CUES = 6
PLAYSOUND_HZ, PAPLAY_HZ = 1800, 2400
# The references at half the desk's loudness: three tones at once stay
# below full scale, where clipping would smear them into each other's pitch.
REFERENCE_SOUNDS = (
    f"sox -n -r {RATE} -c 1 -b 16 ref/WAV/Ding.wav synth {CHIME_SECONDS} sine {PLAYSOUND_HZ} "
    f"vol 0.25 && sox -n -r {RATE} -c 1 -b 16 paplay.wav synth {cue_onsets.PAPLAY_SECONDS} "
    f"sine {PAPLAY_HZ} vol 0.25")
REST = 4.0
WINE_RUN = os.path.join(here, "..", "..", "tests", "wine", "wine-run.sh")


class BenchSession(horavel_e2e.Session):
    """The end-to-end tests' X session, on a display number of a range
    given, or of the tests' own choosing."""

    displays = None

    def _start_xvfb(self, width, height):
        if self.displays is None:
            return super()._start_xvfb(width, height)
        for number in self.displays:
            if os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            with open(os.path.join(self.tmp, "xvfb.log"), "ab") as err:
                xvfb = subprocess.Popen(
                    ["Xvfb", f":{number}", "-screen", "0", f"{width}x{height}x24",
                     "-nolisten", "tcp", "-noreset"], stdout=subprocess.DEVNULL, stderr=err,
                    start_new_session=True, preexec_fn=horavel_e2e._die_with_driver)
            horavel_e2e.wait_for(
                lambda: os.path.exists(f"/tmp/.X11-unix/X{number}") or xvfb.poll() is not None,
                "Xvfb to listen", horavel_e2e.START_DEADLINE)
            if xvfb.poll() is None:
                return xvfb, str(number)
            xvfb.wait()  # taken by another server after all
        raise horavel_e2e.Failure(f"no free display in {self.displays}")


class Paints:
    """paint_times on the desk's window: every drawing, as it comes."""

    def __init__(self, program, env, window, cores):
        self.proc = subprocess.Popen([program, str(window)], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True,
                                     preexec_fn=lambda: os.sched_setaffinity(0, cores))
        if not self.proc.stdout.readline().startswith("watching"):
            raise horavel_e2e.Failure("paint_times did not start")
        self.seen = []  # (monotonic seconds, x, y, w, h)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            parts = line.split()
            if parts[0] == "paint":
                self.seen.append((int(parts[1]) / 1e9,) + tuple(int(v) for v in parts[2:6]))

    def of_seconds_digit(self, since, until=float("inf")):
        """The moments of the drawings that reach the seconds digit."""
        x, y, w, h = SECONDS_UNITS
        return [t for t, px, py, pw, ph in list(self.seen) if since <= t < until and
                px < x + w and x < px + pw and py < y + h and y < py + ph]

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(10)


def wait_until(moment):
    while True:
        left = moment - time.monotonic()
        if left <= 0:
            return
        time.sleep(min(left, 0.002) if left < 0.02 else left - 0.015)


def trigger_references(s, playsound, references):
    playsound.stdin.write("play\n")
    playsound.stdin.flush()
    references.append(subprocess.Popen(["paplay", os.path.join(s.folder, "paplay.wav")],
                                       env=s.server.env))


def heard_after(recording, references, beats):
    """Each sound's onset after its beat (ms) for the program, PlaySound and
    paplay, the program's dropouts and how long each of its sounds was
    heard; or an error text."""
    time.sleep(1.6)
    for reference in references:
        reference.wait(timeout=30)
    samples = recording.finish()
    levels = {hz: cue_onsets.level(samples, hz)
              for hz in (REMINDER_HZ, CHIME_HZ, PLAYSOUND_HZ, PAPLAY_HZ)}
    heard = {"desk": [], "PlaySound": [], "paplay": []}
    dropouts, lengths = 0, []
    for n, beat in enumerate(beats):
        at = beat - recording.zero
        hz, length = (REMINDER_HZ, REMINDER_SECONDS) if n == 0 else (CHIME_HZ, CHIME_SECONDS)
        for who, pitch in (("desk", hz), ("PlaySound", PLAYSOUND_HZ), ("paplay", PAPLAY_HZ)):
            found = cue_onsets.onset(levels[pitch], at - 0.05, at + 0.8)
            if found is None:
                return None, f"cue {n + 1}: no {who} sound"
            heard[who].append((recording.moment(found[0]) - beat) * 1000)
            if who == "desk":
                lengths.append((found[1] - found[0]) * 1000)
                if found[2] or found[1] - found[0] < length - 0.02:
                    dropouts += 1
    return (heard, dropouts, lengths), None


def digit_changes(paints, beats):
    """Each beat's change of the seconds digit, in ms after the beat."""
    changes = []
    for beat in beats:
        drawn = paints.of_seconds_digit(beat - 0.5, beat + 0.5)
        changes.append((drawn[0] - beat) * 1000 if drawn else None)
    return changes


def one_run(s, desk, paints, playsound):
    """One run of the desk from Ctrl+P, its beats the Start seen on the
    screen plus whole seconds: what heard_after() gives, and how exact the
    beats are."""
    recording = cue_onsets.Recording(s.server)
    time.sleep(0.3)
    desk.focus()
    time.sleep(0.3)
    pressed = time.monotonic()
    s.session.key("ctrl+p")
    seen = horavel_e2e.wait_for(lambda: paints.of_seconds_digit(pressed), "the Start on screen", 5,
                                0.002)
    start = seen[0]
    beats, references, late = [start + n for n in range(1, CUES + 1)], [], []
    for beat in beats:
        wait_until(beat)
        late.append((time.monotonic() - beat) * 1000)
        trigger_references(s, playsound, references)
    result, error = heard_after(recording, references, beats)
    if error:
        return None, error
    exactness = {"start_after_key": (start - pressed) * 1000,
                 "ticks": digit_changes(paints, beats + [start + CUES + 1]), "late_triggers": late}
    return result + (exactness,), None


def cue_times_run(s, program, playsound):
    """One run of bench/cue_times built for Windows, its beats the Play
    moments it prints (the wall clock, set against this side's monotonic
    one as each line is read), the references started on reading each:
    what heard_after() gives, each beat's digit change after its Play, and
    how late the references were started."""
    recording = cue_onsets.Recording(s.server)
    time.sleep(0.3)
    proc = subprocess.Popen(horavel_e2e.RUNNER + [program, str(SECONDS), str(REMINDER)],
                            cwd=s.desk_folder, env=s.session.env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    proc.label = "cue_times"
    paints = None
    try:
        window = s.session.wait_window(proc, "the cue_times window", lambda w: not w["override"])
        paints = Paints(s.paint_times, s.session.env, window["id"], s.unpinned)
        beats, references, late = [], [], []
        for line in proc.stdout:
            if line.startswith("play "):
                now = time.monotonic()
                beats.append(int(line.split()[1]) / 1e9 - (time.time() - now))
                trigger_references(s, playsound, references)
                late.append((now - beats[-1]) * 1000)
            elif line.startswith("end"):
                break
        proc.wait(60)
        if len(beats) != CUES:
            return None, f"cue_times made {len(beats)} plays, exit {proc.returncode}"
        result, error = heard_after(recording, references, beats)
        if error:
            return None, error
        return result + ({"ticks": digit_changes(paints, beats), "late_triggers": late},), None
    finally:
        if paints:
            paints.close()
        horavel_e2e.end_process(proc)


def spread(values):
    return max(values) - min(values)


def figures(values):
    return f"median {statistics.median(values):4.0f}, worst {max(values):4.0f}"


def prepare(folder, build_windows):
    """The desk unpacked from the zip with the bench's tones, and the
    PlaySound program beside its own WAV; returns their folders."""
    zips = glob.glob(os.path.join(build_windows, "dist", "horavel-*-windows-x64.zip"))
    if len(zips) != 1:
        raise SystemExit(f"expected one Windows zip in {build_windows}/dist, found {zips}")
    with zipfile.ZipFile(zips[0]) as z:
        z.extractall(folder)
    top = os.path.join(folder, os.path.basename(zips[0])[:-len(".zip")])
    subprocess.run(USUAL_SOUNDS, shell=True, check=True, cwd=top)
    os.makedirs(os.path.join(folder, "ref", "WAV"))
    subprocess.run(REFERENCE_SOUNDS, shell=True, check=True, cwd=folder)
    subprocess.run(["x86_64-w64-mingw32-gcc", "-O2", os.path.join(here, "play_sound.c"), "-o",
                    os.path.join(folder, "ref", "play_sound.exe"), "-lwinmm"], check=True)
    cue_times = os.path.join(build_windows, "bin", "cue_times.exe")
    built = subprocess.run(["cmake", "--build", build_windows, "--target", "cue_times"],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if built.returncode != 0:
        print(f"   cue_times.exe did not build; its runs are left out:\n{built.stdout[-2000:]}",
              flush=True)
        cue_times = None
    return top, os.path.join(folder, "ref"), cue_times


class Bench(SoundSession):
    """The sound tests' session (a sound server and an X session, all gone
    with it) made in the bench's own order, with the desk's folder and the
    reference's."""

    def __init__(self, build_windows, paint_times, cores):
        self.folder = tempfile.mkdtemp(prefix="horavel-wine-onsets-")
        self.paint_times = paint_times
        self.server = self.session = None
        try:
            self.desk_folder, self.ref_folder, self.cue_times = prepare(self.folder,
                                                                        build_windows)
            # The end-to-end helpers start the programs through this, each X
            # session in a Wine prefix of its own copied from this template.
            horavel_e2e.RUNNER[:] = [WINE_RUN, os.path.join(self.folder, "wine-template")]
            desk_e2e.PROGRAM = os.path.join(self.desk_folder, "horavel_desk.exe")
            # The X server stays outside the measured cores; everything
            # started from here on is inside them.
            self.session = BenchSession(1920, 1080, False, "wine-onsets")
            self.unpinned = os.sched_getaffinity(0)
            os.sched_setaffinity(0, cores)
            self.server = SoundServer(self.folder)
            for key in [k for k in self.session.env
                        if k.startswith(("SDL_", "PULSE_", "PIPEWIRE_"))]:
                del self.session.env[key]
            for key in ("XDG_RUNTIME_DIR", "PULSE_CLIENTCONFIG", "DBUS_SESSION_BUS_ADDRESS"):
                self.session.env[key] = self.server.env[key]
            # The prefix made once, before anything is measured.
            subprocess.run(horavel_e2e.RUNNER + ["cmd", "/c", "exit"], env=self.session.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        except BaseException:
            self.close()
            raise

    def round(self, condition, number):
        """A fresh desk and PlaySound program, and their two runs; then a run
        of cue_times.exe, a fresh process too, beside the same PlaySound."""
        desk = Desk(self.session, cwd=self.desk_folder)
        playsound = subprocess.Popen(horavel_e2e.RUNNER + ["play_sound.exe"], cwd=self.ref_folder,
                                     env=self.session.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     text=True)
        paints = None
        try:
            wait_digits_drawn(self.session, desk)
            paints = Paints(self.paint_times, self.session.env, desk.window["id"],
                            self.unpinned)
            set_run(self.session, desk, SECONDS, REMINDER)
            results = []
            for kind in ("first", "after a rest"):
                if kind != "first":
                    time.sleep(REST)
                result, error = one_run(self, desk, paints, playsound)
                label = f"{condition}, round {number}, {kind}"
                if error:
                    print(f"   {label}: {error}", flush=True)
                    continue
                print_run(label, *result)
                results.append((kind, result))
            paints.close()
            paints = None
            desk.quit()
            desk = None
            if self.cue_times:
                time.sleep(REST)
                result, error = cue_times_run(self, self.cue_times, playsound)
                label = f"{condition}, round {number}, cue_times.exe"
                if error:
                    print(f"   {label}: {error}", flush=True)
                else:
                    print_cue_times_run(label, *result)
                    results.append(("cue_times", result))
            return results
        finally:
            if paints:
                paints.close()
            if playsound.poll() is None:
                playsound.stdin.write("quit\n")
                playsound.stdin.close()
                playsound.wait(30)
            if desk:
                desk.quit()


def print_run(label, heard, dropouts, lengths, exactness):
    ticks = [t for t in exactness["ticks"] if t is not None]
    print(f"   {label}: onset after beat, ms: desk "
          f"{', '.join(f'{v:.0f}' for v in heard['desk'])}; PlaySound "
          f"{', '.join(f'{v:.0f}' for v in heard['PlaySound'])}; paplay "
          f"{', '.join(f'{v:.0f}' for v in heard['paplay'])}; spread within the run: desk "
          f"{spread(heard['desk']):.0f}, PlaySound {spread(heard['PlaySound']):.0f}, paplay "
          f"{spread(heard['paplay']):.0f}; desk dropouts {dropouts} (heard for "
          f"{', '.join(f'{v:.0f}' for v in lengths)} ms)", flush=True)
    print(f"   {label}: beats: Start seen {exactness['start_after_key']:.0f} ms after the key "
          f"was sent; digit changes after Start + n s, ms: "
          f"{', '.join('-' if t is None else f'{t:.0f}' for t in exactness['ticks'])}; "
          f"references started late by at most {max(exactness['late_triggers']):.1f} ms",
          flush=True)
    if len(ticks) == len(exactness["ticks"]):
        after_digit = [h - t for h, t in zip(heard["desk"], ticks)]
        print(f"   {label}: desk onset after its digit change, ms: "
              f"{', '.join(f'{v:.0f}' for v in after_digit)}", flush=True)


def print_cue_times_run(label, heard, dropouts, lengths, exactness):
    print(f"   {label}: onset after Play, ms: desk "
          f"{', '.join(f'{v:.0f}' for v in heard['desk'])}; PlaySound "
          f"{', '.join(f'{v:.0f}' for v in heard['PlaySound'])}; paplay "
          f"{', '.join(f'{v:.0f}' for v in heard['paplay'])}; desk dropouts {dropouts} (heard for "
          f"{', '.join(f'{v:.0f}' for v in lengths)} ms)", flush=True)
    print(f"   {label}: digit changes after Play, ms: "
          f"{', '.join('-' if t is None else f'{t:.0f}' for t in exactness['ticks'])}; "
          f"references started {', '.join(f'{v:.1f}' for v in exactness['late_triggers'])} ms "
          f"after Play", flush=True)


def summarise(condition, all_results):
    results = [(kind, r) for kind, r in all_results if kind != "cue_times"]
    if results:
        everything = {who: [v for _, (heard, _, _, _) in results for v in heard[who]]
                      for who in ("desk", "PlaySound", "paplay")}
        spreads = {who: max(spread(heard[who]) for _, (heard, _, _, _) in results)
                   for who in everything}
        rested = [spread(heard["desk"]) for kind, (heard, _, _, _) in results if kind != "first"]
        drops = sum(d for _, (_, d, _, _) in results)
        chimes = [v for _, (_, _, lengths, _) in results for v in lengths[1:]]
        print(f"   {condition}: onset after beat over {len(everything['desk'])} cues, ms: "
              f"desk {figures(everything['desk'])}; PlaySound {figures(everything['PlaySound'])}; "
              f"paplay {figures(everything['paplay'])}; worst spread within a run: desk "
              f"{spreads['desk']:.0f} ({max(rested or [0]):.0f} in the runs after a rest), "
              f"PlaySound {spreads['PlaySound']:.0f}, paplay {spreads['paplay']:.0f}; desk "
              f"dropouts {drops}; its chimes heard for median {statistics.median(chimes):.0f}, "
              f"shortest {min(chimes):.0f} ms of {CHIME_SECONDS * 1000:.0f}", flush=True)
        for who in ("desk", "PlaySound"):
            first = [heard[who][0] for kind, (heard, _, _, _) in results if kind == "first"]
            rested = [heard[who][0] for kind, (heard, _, _, _) in results if kind != "first"]
            rest = [v for _, (heard, _, _, _) in results for v in heard[who][1:]]
            if first and rested and rest:
                print(f"   {condition}: {who}'s first sound of a process {figures(first)} ms; "
                      f"the first after a rest {figures(rested)}; the cues after the first "
                      f"{figures(rest)}", flush=True)
        ticks = [t for _, (_, _, _, e) in results for t in e["ticks"] if t is not None]
        starts = [e["start_after_key"] for _, (_, _, _, e) in results]
        after_digit = [h - t for _, (heard, _, _, e) in results
                       for h, t in zip(heard["desk"], e["ticks"]) if t is not None]
        if ticks:
            print(f"   {condition}: beats: the digit changes {figures(ticks)} ms after Start + n s "
                  f"(earliest {min(ticks):.0f}); Start seen {figures(starts)} ms after the key "
                  f"was sent; the desk's onset after its digit change {figures(after_digit)} ms",
                  flush=True)
    runs = [r for kind, r in all_results if kind == "cue_times"]
    if runs:
        first = {who: [heard[who][0] for heard, _, _, _ in runs] for who in ("desk", "paplay")}
        rest = {who: [v for heard, _, _, _ in runs for v in heard[who][1:]]
                for who in ("desk", "PlaySound", "paplay")}
        ticks = [t for _, _, _, e in runs for t in e["ticks"] if t is not None]
        late = [t for _, _, _, e in runs for t in e["late_triggers"]]
        worst_spread = max(spread(heard["desk"][1:]) for heard, _, _, _ in runs)
        print(f"   {condition}, cue_times.exe over {len(runs)} runs: onset after Play, ms: the "
              f"first sound of the process {figures(first['desk'])} (paplay "
              f"{figures(first['paplay'])}); the cues after it: desk {figures(rest['desk'])}, "
              f"PlaySound {figures(rest['PlaySound'])}, paplay {figures(rest['paplay'])}; "
              f"worst spread of those within a run {worst_spread:.0f}; desk dropouts "
              f"{sum(d for _, d, _, _ in runs)}; the digit changes {figures(ticks)} ms after Play "
              f"(earliest {min(ticks):.0f}); references started up to "
              f"{max(late):.1f} ms after Play", flush=True)


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_windows")
    parser.add_argument("paint_times")
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--cores", default="0,1")
    parser.add_argument("--displays", help="the X display numbers it may take, FIRST-LAST")
    parser.add_argument("--sdl-audio-driver",
                        help="SDL's audio driver for the desk (wasapi, directsound, winmm); "
                        "by default SDL's own choice")
    args = parser.parse_args()
    if args.displays:
        first, last = (int(n) for n in args.displays.split("-"))
        BenchSession.displays = range(first, last + 1)

    bench = Bench(os.path.abspath(args.build_windows), os.path.abspath(args.paint_times),
                  {int(c) for c in args.cores.split(",")})
    if args.sdl_audio_driver:
        bench.session.env["SDL_AUDIODRIVER"] = args.sdl_audio_driver
    busy = None
    try:
        print(f"   cores {args.cores}; load average at the start {load_average()}", flush=True)
        for condition in ("quiet", "one busy loop"):
            if condition != "quiet":
                busy = subprocess.Popen(["sh", "-c", "while :; do :; done"])
            results = []
            for number in range(1, args.rounds + 1):
                results += bench.round(condition, number)
            summarise(condition, results)
            if busy:
                busy.kill()
                busy.wait()
                busy = None
        print(f"   load average at the end {load_average()}", flush=True)
    finally:
        if busy:
            busy.kill()
        bench.close()


if __name__ == "__main__":
    main()
