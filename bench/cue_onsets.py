"""How evenly the desk's cues start: each sound's onset, as the sound server
played it, set against the cue event that played it.

A run of 0:00:07 with reminder 6 (the reminder, then five chimes a second
apart) is played by bench/cue_times (the real desk window and player) on a
real sound server: PipeWire with its PulseAudio layer, set up as the
sound-server tests set it up, its null sink's monitor recorded with parec.
Each Play's moment is printed by the program; each onset is found in the
recording. The offset between the two clocks (parec's start, the server's
latency) is the same for every cue of a run, so the spread of
onset - play over a run's six cues is how unevenly the cues start.

Runs on a quiet machine, then with one busy loop beside it:

    python3 bench/cue_onsets.py CUE_TIMES [--runs N]

Prints a line per run and a summary per condition; asserts nothing.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from desk_sound_e2e import (CHIME_SECONDS, REMINDER_SECONDS, USUAL_SOUNDS,  # noqa: E402
                            SoundServer, describe, finish, sounds_in)

SECONDS, REMINDER = 7, 6
CUES = 6


def one_run(server, folder, program, label):
    """Returns (spread_ms, dropouts, text) for one run."""
    recorder = server.record(os.path.join(folder, f"{label}.raw"))
    time.sleep(0.3)
    env = dict(server.env, QT_QPA_PLATFORM="offscreen")
    done = subprocess.run([program, str(SECONDS), str(REMINDER)], cwd=folder, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    sounds = sounds_in(finish(recorder))
    plays = [int(line.split()[1]) / 1e9 for line in done.stdout.decode().splitlines()
             if line.startswith("play ")]
    if done.returncode != 0 or len(plays) != CUES:
        return None, None, (f"run failed: exit {done.returncode}, {len(plays)} plays; "
                            f"{done.stderr.decode(errors='replace')[-500:]}")
    # Recording time 0 on the same clock as the plays, give or take the
    # constant that the spread cancels.
    zero = recorder.started
    expected = [REMINDER_SECONDS] + [CHIME_SECONDS] * (CUES - 1)
    # Each cue's sound is the first that starts less than half a second
    # before the next play (the clocks' offset is some tens of milliseconds
    # either way); any other stretch of sound, or a sound cut short, is a
    # dropout.
    latencies, dropouts, used = [], 0, set()
    for n, (play, length) in enumerate(zip(plays, expected)):
        before = plays[n + 1] - 0.5 if n + 1 < len(plays) else float("inf")
        match = next((i for i, (a, _, _) in enumerate(sounds)
                      if i not in used and play - 0.5 <= zero + a < before), None)
        if match is None:
            return None, None, f"no sound after the play at {play - plays[0]:.2f} s: " \
                               f"{describe(sounds)}"
        used.add(match)
        a, b, _ = sounds[match]
        latencies.append((zero + a - play) * 1000)
        if b - a < length - 0.03:
            dropouts += 1
    dropouts += len(sounds) - len(used)
    spread = max(latencies) - min(latencies)
    text = (f"onset - play, ms: {', '.join(f'{v:.0f}' for v in latencies)}; "
            f"spread {spread:.1f} ms; dropouts {dropouts}")
    return spread, dropouts, text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="horavel-cue-bench-")
    os.mkdir(os.path.join(folder, "WAV"))
    subprocess.run(USUAL_SOUNDS, shell=True, check=True, cwd=folder)
    server = SoundServer(folder)
    busy = None
    try:
        for condition in ("quiet", "one busy loop"):
            if condition != "quiet":
                busy = subprocess.Popen(["sh", "-c", "while :; do :; done"])
            spreads, drops = [], 0
            for run in range(1, args.runs + 1):
                spread, dropouts, text = one_run(server, folder, os.path.abspath(args.program),
                                                 f"{condition.replace(' ', '-')}-{run}")
                print(f"   {condition}, run {run}: {text}", flush=True)
                if spread is not None:
                    spreads.append(spread)
                    drops += dropouts
            worst = f"{max(spreads):.1f} ms" if spreads else "n/a"
            met = "met" if spreads and len(spreads) == args.runs and max(spreads) <= 20 \
                and drops == 0 else "MISSED"
            print(f"   {condition}: worst spread {worst} over {len(spreads)} runs of {CUES} cues, "
                  f"{drops} dropouts; target within 20 ms and no dropout: {met}", flush=True)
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
