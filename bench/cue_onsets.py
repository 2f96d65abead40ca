# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
"""When the desk's cues are heard, beside a fresh `paplay` started on the same
beats, in one recording.

A run of 0:00:07 with reminder 6 (the reminder, then five chimes a second
apart) is played by bench/cue_times (the real desk window and player) on a
real sound server: PipeWire with its PulseAudio layer, set up as the
sound-server tests set it up, its null sink's monitor recorded with parec.
The program prints each Play's moment as it makes it; on reading it, this
script starts `paplay` on a tone of its own pitch, a new process that
connects, opens a stream and plays, as the reference. Each sound's onset is
found in the one recording by its pitch (a sliding 5 ms DFT at 440 Hz for
the reminder, 880 Hz for the chimes, 2400 Hz for paplay's tone), on the
clock the plays are printed on: the recording's sample 0 is placed at the
earliest moment its samples could have arrived.

Then the player alone plays a long tone and is stopped 0.6 s in, several
times: the time from each Stop to the last of the tone in the recording.

Runs on two cores of the machine (the sound server, the program, paplay
and all), quiet, then with one busy loop beside them on the same two:

    python3 bench/cue_onsets.py CUE_TIMES [--runs N] [--stops N] [--cores 0,1]

Prints per run and per condition: the program's onset after its beat
(median, worst) beside paplay's, the spread of each within a run, and the
program's dropouts; then Stop to silence. Asserts nothing.
"""

import argparse
import array
import cmath
import math
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from desk_sound_e2e import (CHIME_HZ, CHIME_SECONDS, RATE, REMINDER_HZ,  # noqa: E402
                            REMINDER_SECONDS, SINK, USUAL_SOUNDS, SoundServer)

SECONDS, REMINDER = 7, 6
CUES = 6
PAPLAY_HZ, PAPLAY_SECONDS = 2400, 0.15
STOP_HZ = 660
# The sink's own rate: a recording at any other is resampled by PipeWire
# with a rate that follows the graph's, and its samples then drift against
# the clock by milliseconds a second while another stream plays.
RECORDED = 48000
WINDOW = int(0.005 * RECORDED)
HOP = int(0.001 * RECORDED)
SOUNDS = (USUAL_SOUNDS +
          f" && sox -n -r {RATE} -c 1 -b 16 paplay.wav synth {PAPLAY_SECONDS} sine {PAPLAY_HZ}"
          f" vol 0.5 && sox -n -r {RATE} -c 1 -b 16 WAV/Long.wav synth 3 sine {STOP_HZ} vol 0.5")


class Recording:
    """parec of the null sink's monitor, read as it comes. A sample's moment
    is the earliest its chunk's arrival allows, taken over the first and the
    last fifth of the recording, and drawn as a line between the two: the
    sink's clock and the system's drift apart by up to some tenths of a
    per cent, which over a run would read as tens of milliseconds."""

    def __init__(self, server):
        self.proc = subprocess.Popen(
            ["parec", "-d", SINK + ".monitor", "--format=s16le", f"--rate={RECORDED}",
             "--channels=1", "--latency-msec=20"],
            env=server.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.data = bytearray()
        self.arrivals = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        while not self.data:
            time.sleep(0.01)

    def _read(self):
        fd = self.proc.stdout.fileno()
        while True:
            chunk = os.read(fd, 4096)
            if not chunk:
                return
            now = time.monotonic()
            self.data += chunk
            self.arrivals.append((now, len(self.data) // 2))

    def finish(self):
        self.proc.terminate()
        self.proc.wait()
        self.reader.join()
        samples = array.array("h")
        samples.frombytes(bytes(self.data[:len(self.data) // 2 * 2]))
        fifth = max(1, len(self.arrivals) // 5)
        ends = []
        for part in (self.arrivals[:fifth], self.arrivals[-fifth:]):
            t, n = min(part, key=lambda a: a[0] - a[1] / RECORDED)
            ends.append((n, t - n / RECORDED))
        (n0, z0), (n1, z1) = ends
        self.drift = (z1 - z0) / (n1 - n0) if n1 != n0 else 0.0
        self.zero = z0 - self.drift * n0
        return [s / 32768.0 for s in samples]

    def moment(self, seconds):
        """The moment (monotonic) of the sample `seconds` into the recording."""
        n = seconds * RECORDED
        return self.zero + self.drift * n + seconds


def level(samples, hertz):
    """The magnitude of `hertz` over the 5 ms before each millisecond."""
    step = cmath.exp(-2j * math.pi * hertz / RECORDED)
    turn, total, out = 1 + 0j, 0j, []
    parts = []
    for i, s in enumerate(samples):
        part = s * turn
        parts.append(part)
        total += part
        if i >= WINDOW:
            total -= parts[i - WINDOW]
        turn *= step
        if i % 4096 == 0:
            turn /= abs(turn)
        if i % HOP == 0:
            out.append(abs(total) * 2 / WINDOW)
    return out


def onset(levels, from_s, to_s):
    """(onset, end) in seconds of the tone that starts between the two
    moments: where its level first reaches a quarter of its loudest, and
    where it falls below that for good; None when none is there."""
    a, b = max(0, int(from_s * 1000)), min(len(levels), int(to_s * 1000))
    if b <= a:
        return None
    peak = max(levels[a:b])
    if peak < 0.05:
        return None
    first = next(i for i in range(a, b) if levels[i] >= peak / 4)
    last, gaps = first, 0
    quiet = 0
    for i in range(first, b):
        if levels[i] >= peak / 4:
            if quiet > 10:
                gaps += 1
            quiet = 0
            last = i
        else:
            quiet += 1
    return first / 1000, last / 1000, gaps


def one_run(server, folder, program):
    """The program's and paplay's onsets after each beat (ms), and the
    program's dropouts; or an error text."""
    recording = Recording(server)
    time.sleep(0.3)
    env = dict(server.env, QT_QPA_PLATFORM="offscreen")
    proc = subprocess.Popen([program, str(SECONDS), str(REMINDER)], cwd=folder, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    beats, references = [], []
    for line in proc.stdout:
        if line.startswith("play "):
            references.append(subprocess.Popen(["paplay", os.path.join(folder, "paplay.wav")],
                                               env=server.env))
            beats.append(int(line.split()[1]) / 1e9)
        elif line.startswith("end"):
            break
    proc.wait(timeout=30)
    for reference in references:
        reference.wait(timeout=30)
    time.sleep(0.3)
    samples = recording.finish()
    if proc.returncode != 0 or len(beats) != CUES:
        return None, f"run failed: exit {proc.returncode}, {len(beats)} plays"
    levels = {hz: level(samples, hz) for hz in (REMINDER_HZ, CHIME_HZ, PAPLAY_HZ)}
    program, paplay, dropouts = [], [], 0
    for n, beat in enumerate(beats):
        at = beat - recording.zero
        hz, length = (REMINDER_HZ, REMINDER_SECONDS) if n == 0 else (CHIME_HZ, CHIME_SECONDS)
        mine = onset(levels[hz], at - 0.05, at + 0.8)
        theirs = onset(levels[PAPLAY_HZ], at - 0.05, at + 0.8)
        if mine is None or theirs is None:
            return None, f"cue {n + 1}: {'no program sound' if mine is None else 'no paplay'}"
        program.append((recording.moment(mine[0]) - beat) * 1000)
        paplay.append((recording.moment(theirs[0]) - beat) * 1000)
        if mine[2] or mine[1] - mine[0] < length - 0.02:
            dropouts += 1
    return (program, paplay, dropouts), None


def stop_to_silence(server, folder, program, times):
    recording = Recording(server)
    time.sleep(0.3)
    done = subprocess.run([program, "stop", "WAV/Long.wav", str(times)], cwd=folder,
                          env=server.env, stdout=subprocess.PIPE, text=True, timeout=60)
    time.sleep(0.3)
    samples = recording.finish()
    stops = [int(line.split()[1]) / 1e9 for line in done.stdout.splitlines()
             if line.startswith("stop ")]
    levels = level(samples, STOP_HZ)
    silent = []
    for stop in stops:
        at = stop - recording.zero
        found = onset(levels, at - 0.6, at + 0.9)
        if found:
            silent.append((recording.moment(found[1]) - stop) * 1000)
    return silent


def summary(values):
    return f"median {statistics.median(values):5.1f}, worst {max(values):5.1f}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--stops", type=int, default=5)
    parser.add_argument("--cores", default="0,1")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    os.sched_setaffinity(0, {int(c) for c in args.cores.split(",")})

    folder = tempfile.mkdtemp(prefix="horavel-cue-bench-")
    os.mkdir(os.path.join(folder, "WAV"))
    subprocess.run(SOUNDS, shell=True, check=True, cwd=folder)
    server = SoundServer(folder)
    busy = None
    try:
        for condition in ("quiet", "one busy loop"):
            if condition != "quiet":
                busy = subprocess.Popen(["sh", "-c", "while :; do :; done"])
            mine, theirs, spreads, drops, runs = [], [], [], 0, 0
            for run in range(1, args.runs + 1):
                result, error = one_run(server, folder, program)
                if error:
                    print(f"   {condition}, run {run}: {error}", flush=True)
                    continue
                program_ms, paplay_ms, dropouts = result
                runs += 1
                mine += program_ms
                theirs += paplay_ms
                drops += dropouts
                spreads.append((max(program_ms) - min(program_ms),
                                max(paplay_ms) - min(paplay_ms)))
                print(f"   {condition}, run {run}: onset after beat, ms: program "
                      f"{', '.join(f'{v:.0f}' for v in program_ms)}; paplay "
                      f"{', '.join(f'{v:.0f}' for v in paplay_ms)}; dropouts {dropouts}",
                      flush=True)
            if not runs:
                continue
            worst_spread = max(s for s, _ in spreads)
            met = (statistics.median(mine) <= statistics.median(theirs) + 20 and
                   max(mine) <= max(theirs) + 20 and worst_spread <= 20 and drops == 0 and
                   runs == args.runs)
            print(f"   {condition}: onset after beat over {len(mine)} cues, ms: program "
                  f"{summary(mine)}; paplay {summary(theirs)}; spread within a run (worst): "
                  f"program {worst_spread:.1f}, paplay {max(p for _, p in spreads):.1f}; "
                  f"dropouts {drops}; target (median and worst within paplay's + 20 ms, "
                  f"spread <= 20 ms, no dropout): {'met' if met else 'MISSED'}", flush=True)
            silent = stop_to_silence(server, folder, program, args.stops) if args.stops else []
            if silent:
                print(f"   {condition}: Stop to silence over {len(silent)} stops, ms: "
                      f"{summary(silent)}", flush=True)
            if busy:
                busy.kill()
                busy.wait()
                busy = None
    finally:
        if busy:
            busy.kill()
        server.close()
        subprocess.run(["rm", "-rf", folder])


if __name__ == "__main__":
    main()
