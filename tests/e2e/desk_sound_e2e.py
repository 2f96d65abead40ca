# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
"""horavel_desk heard through a real sound server: PipeWire with its PulseAudio
layer and WirePlumber, started headless on a D-Bus session and a runtime
folder of their own, playing into a null sink whose monitor is recorded with
parec. The program runs under Xvfb with SDL's own choice of audio driver and
sounds of the test's making: a 0.4 s reminder at 440 Hz and a 0.25 s chime at
880 Hz, so that every sound stands apart in the recording.

    python3 desk_sound_e2e.py CASE   (see the CASES table at the end)

What the sound server is asked with pactl: the playback streams ("sink
inputs") and the clients of the program, by its process id.
"""

import array
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

from desk_e2e import (ARTIFACTS, BANNER, FOCUS_SPOT, PLAIN_SPOT, SECONDS_UNITS, Desk,
                      wait_digits_drawn)
from horavel_e2e import (DEADLINE, RUNNER, START_DEADLINE, Failure, Session, _die_with_driver,
                         changed_pixels, check, expect_clean_exit, is_red_dominant, log,
                         program_output, run_cases, signal_safe, wait_for, wait_shot)

RATE = 44100
SINK = "horavel_test_sink"
REMINDER_HZ, REMINDER_SECONDS = 440, 0.4
CHIME_HZ, CHIME_SECONDS = 880, 0.25
# In the window's own pixels: the minutes and seconds fields and the reminder
# field, which the context menu's 提醒设置(&T) shows.
MINUTES_FIELD = (94, 14)
SECONDS_FIELD = (151, 14)
REMINDER_FIELD = (96, 98)


# --------------------------------------------------------------------------
# The sound server


class SoundServer:
    """dbus-daemon, pipewire, wireplumber and pipewire-pulse in a folder of
    their own, with a null sink as the default output."""

    def __init__(self, folder):
        self.folder = folder
        self.runtime = os.path.join(folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        # pipewire-pulse makes its folder unless it is there, and fails when
        # another daemon made it in between.
        os.mkdir(os.path.join(self.runtime, "pulse"), 0o700)
        client_conf = os.path.join(folder, "client.conf")
        with open(client_conf, "w") as conf:
            # No PulseAudio daemon of the machine's may start in its place.
            conf.write("autospawn = no\n")
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("PULSE_", "PIPEWIRE_", "SDL_", "DBUS_", "XDG_"))}
        self.env.update({
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(folder, "config"),
            "XDG_STATE_HOME": os.path.join(folder, "state"),
            "XDG_DATA_HOME": os.path.join(folder, "data"),
            "PULSE_CLIENTCONFIG": client_conf,
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.runtime, "bus"),
        })
        self.daemons = []
        self.starts = 0
        self.bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                "--address=" + self.env["DBUS_SESSION_BUS_ADDRESS"]], "dbus")
        wait_for(lambda: os.path.exists(os.path.join(self.runtime, "bus")),
                 "the D-Bus session to listen", START_DEADLINE)
        try:
            self.start()
        except BaseException:
            self.dump_logs()
            self.close()
            raise

    def _spawn(self, args, label, stdout=None):
        log_path = os.path.join(self.folder, f"{label}.log")
        with open(log_path, "ab") as err:
            proc = subprocess.Popen(args, env=self.env, stdout=stdout or err, stderr=err,
                                    start_new_session=True, preexec_fn=_die_with_driver)
        proc.label = label
        proc.logfile = log_path
        return proc

    def start(self):
        self.starts += 1
        log(f"sound server: starting (#{self.starts})")
        # WirePlumber and the PulseAudio layer are clients of PipeWire and
        # give up at once when its socket is not there yet.
        socket = os.path.join(self.runtime, "pipewire-0")
        pipewire = self._spawn(["pipewire"], f"pipewire-{self.starts}")
        self.daemons.append(pipewire)
        wait_for(lambda: os.path.exists(socket) or pipewire.poll() is not None,
                 "PipeWire to listen", START_DEADLINE)
        check(pipewire.poll() is None, f"pipewire ended ({pipewire.returncode}) at start")
        for name in ("wireplumber", "pipewire-pulse"):
            self.daemons.append(self._spawn([name], f"{name}-{self.starts}"))
        pulse = self.daemons[-1]
        wait_for(lambda: self.pactl("info", check_rc=False) is not None or pulse.poll() is not None,
                 "pipewire-pulse to answer", START_DEADLINE)
        check(pulse.poll() is None, f"pipewire-pulse ended ({pulse.returncode}) at start")
        self.pactl("load-module", "module-null-sink", f"sink_name={SINK}")
        # WirePlumber takes the default sink on its own time (until then
        # setting one is "Not supported"); ask until it is ours.
        def default_is_ours():
            self.pactl("set-default-sink", SINK, check_rc=False)
            return (self.pactl("get-default-sink", check_rc=False) or "").strip() == SINK
        wait_for(default_is_ours, "the null sink to be the default one", START_DEADLINE, 0.3)
        self.pactl("set-sink-volume", SINK, "100%")

    def stop(self):
        log("sound server: stopping")
        for proc in reversed(self.daemons):
            _end(proc)
        self.daemons = []

    def close(self):
        self.stop()
        _end(self.bus)

    def dump_logs(self):
        for name in sorted(os.listdir(self.folder)):
            if name.endswith(".log"):
                with open(os.path.join(self.folder, name), "rb") as f:
                    text = f.read().decode(errors="replace").strip()
                if text:
                    log(f"--- {name} ---\n{text[-3000:]}\n--- end of {name} ---")

    def pactl(self, *args, check_rc=True):
        done = subprocess.run(["pactl", *args], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=30)
        if done.returncode != 0:
            if check_rc:
                raise Failure(f"pactl {' '.join(args)} failed ({done.returncode}): "
                              f"{done.stderr.decode(errors='replace').strip()}")
            return None
        return done.stdout.decode(errors="replace")

    def _of(self, kind, header, pid):
        """The indices of the objects of `kind` ("sink-inputs", "clients")
        that belong to process `pid`."""
        found = []
        index = None
        for line in self.pactl("list", kind).splitlines():
            if line.startswith(header):
                index = int(line.split("#", 1)[1])
            elif "application.process.id" in line and line.split("=", 1)[1].strip() \
                    == f'"{pid}"':
                found.append(index)
        return found

    def streams_of(self, pid):
        return self._of("sink-inputs", "Sink Input #", pid)

    def clients_of(self, pid):
        return self._of("clients", "Client #", pid)

    def record(self, path):
        """parec of the null sink's monitor into `path`: 16-bit mono."""
        out = open(path, "wb")
        proc = self._spawn(["parec", "-d", SINK + ".monitor", "--format=s16le",
                            f"--rate={RATE}", "--channels=1", "--latency-msec=20"],
                           "parec", stdout=out)
        out.close()
        proc.path = path
        # The recording's time 0, from its first bytes and how much sound
        # they hold: the monitor's sound comes in real time from then on, to
        # parec's fragment (20 ms) and this poll (5 ms). Not parec's own
        # start: on a busy machine it has taken more than a second to
        # connect.
        size = wait_for(lambda: os.path.getsize(path), "parec to record", DEADLINE, 0.005)
        proc.started = time.monotonic() - size / (2 * RATE)
        return proc


def _end(proc, signum=signal.SIGTERM):
    if proc.poll() is None:
        proc.send_signal(signum)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


# --------------------------------------------------------------------------
# What was heard


def finish(recorder):
    """Ends a recording and returns its samples, as fractions of full scale."""
    ended = time.monotonic()
    _end(recorder, signal.SIGINT)
    samples = array.array("h")
    with open(recorder.path, "rb") as f:
        data = f.read()
    samples.frombytes(data[:len(data) // 2 * 2])
    # Sound lost on the way would move every later onset; this tells.
    log(f"recorded {len(samples) / RATE:.2f} s of sound in {ended - recorder.started:.2f} s")
    return [s / 32768.0 for s in samples]


def sounds_in(samples, threshold=0.02, bridge=0.03):
    """The stretches of sound as (start, end, hertz), in seconds from the
    recording's start; quiet moments shorter than `bridge` do not end one."""
    runs = []
    start = last = None
    gap = int(bridge * RATE)
    for i, s in enumerate(samples):
        if -threshold <= s <= threshold:
            continue
        if start is not None and i - last > gap:
            runs.append((start, last + 1))
            start = None
        if start is None:
            start = i
        last = i
    if start is not None:
        runs.append((start, last + 1))

    def hertz(a, b):
        # From the median time between upward zero crossings: a gap or a
        # click that a busy machine puts into the sound does not move it.
        ups = [i for i in range(a + 1, b) if samples[i - 1] < 0 <= samples[i]]
        gaps = sorted(q - p for p, q in zip(ups, ups[1:]))
        return RATE / gaps[len(gaps) // 2] if gaps else 0.0
    return [(a / RATE, b / RATE, hertz(a, b)) for a, b in runs]


def describe(sounds):
    return ", ".join(f"[{a:.2f}-{b:.2f} s {hz:.0f} Hz]" for a, b, hz in sounds) or "silence"


def check_run_heard(sounds, start, total, reminder, where):
    """A run of `total` seconds with reminder `reminder` (6 to total - 1):
    the reminder when the count `reminder` is found, then a chime at each of
    the counts 5 to 1, and nothing else. The tick comes before the cue event,
    so the count n is found total - n seconds after the start."""
    log(f"{where}: heard {describe(sounds)}; Ctrl+P at {start:.2f} s")
    check(len(sounds) == 6, f"{where}: expected the reminder and five chimes, heard "
          f"{describe(sounds)}")
    (r_from, r_to, r_hz), chimes = sounds[0], sounds[1:]
    check(abs(r_hz - REMINDER_HZ) < 25 and abs(r_to - r_from - REMINDER_SECONDS) < 0.1,
          f"{where}: the first sound is not the reminder: {describe(sounds)}")
    check(abs(r_from - start - (total - reminder)) < 0.5,
          f"{where}: the reminder came {r_from - start:.2f} s after Ctrl+P, not about "
          f"{total - reminder} s")
    for count, (c_from, c_to, c_hz) in zip(range(5, 0, -1), chimes):
        check(abs(c_hz - CHIME_HZ) < 40 and abs(c_to - c_from - CHIME_SECONDS) < 0.1,
              f"{where}: the sound at the count {count} is not the chime: {describe(sounds)}")
        # Timed from the reminder: both are started by the same cue timer.
        # Under Wine the first sound of a run comes a few tenths late, while
        # Windows's audio layer starts up, so there the chimes are timed from
        # the first chime.
        anchor, anchor_count = (chimes[0][0], 5) if RUNNER else (r_from, reminder)
        late = c_from - anchor - (anchor_count - count)
        check(abs(late) < 0.3, f"{where}: the chime at the count {count} came {late:+.2f} s "
              f"off its second: {describe(sounds)}")


# --------------------------------------------------------------------------
# The program


class ProgramWatch:
    """Polls the program's playback streams while a run goes on."""

    def __init__(self, server, pid):
        self.server, self.pid = server, pid
        self.seen = []  # (monotonic time of the answer, stream indices)
        self.done = threading.Event()
        self.thread = threading.Thread(target=self._poll, daemon=True)
        self.thread.start()

    def _poll(self):
        while not self.done.is_set():
            try:
                # Timed when the answer came: a stream seen was open by then.
                found = self.server.streams_of(self.pid)
                self.seen.append((time.monotonic(), found))
            except Exception as e:  # the server is being restarted
                log(f"poll: {e}")
            time.sleep(0.05)

    def stop(self):
        self.done.set()
        self.thread.join(10)
        return self.seen


def thread_names(pid):
    names = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                names.append(f.read().strip())
        except OSError:
            pass  # the thread has just ended
    return names


def thread_waits(pid):
    """Each thread's name and the kernel function it waits in."""
    waits = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{task}/wchan") as f:
                waits.append(f"{name}: {f.read().strip()}")
        except OSError:
            pass  # the thread has just ended
    return waits


# SDL's audio threads and those of the sound server's client libraries.
AUDIO_THREADS = ("SDLAudio", "SDLHotplug", "PulseHotplug", "threaded-ml", "pw-")


def check_silent_program(server, desk, when):
    """No stream, no connection to the sound server, no audio thread."""
    pid = desk.proc.pid
    streams = server.streams_of(pid)
    check(not streams, f"{when}: the program has playback streams {streams}")
    # Under Wine the connection is Wine's audio layer, which stays once made,
    # as Windows's own audio service does; what the program holds is its stream.
    clients = [] if RUNNER else server.clients_of(pid)
    check(not clients, f"{when}: the program is connected to the sound server ({clients})")
    threads = thread_names(pid)
    audio = [name for name in threads if name.startswith(AUDIO_THREADS)]
    check(not audio, f"{when}: the program runs audio threads {audio}")
    held = "no stream" if RUNNER else "no stream, no connection"
    log(f"{when}: {held}, no audio thread (threads: {', '.join(threads)})")


def set_run(session, desk, seconds, reminder):
    """Sets the time to 0:00:<seconds> (from 0:01:05) and the reminder to
    <reminder> seconds (from 60), with the keys and the context menu."""
    desk.focus()
    session.key("ctrl+c")  # the spin buttons, for the time fields
    time.sleep(0.3)
    desk.click(*MINUTES_FIELD)
    session.key("Down")
    desk.click(*SECONDS_FIELD)
    step = "Up" if seconds > 5 else "Down"
    session.x(["xdotool", "key", "--delay", "20", "--repeat", str(abs(seconds - 5)), step])
    before = {w["id"] for w in session.windows_of(desk.proc)}
    desk.click(*PLAIN_SPOT, button=3)
    session.wait_window(desk.proc, "the context menu",
                        lambda w: w["override"] and w["id"] not in before, DEADLINE)
    session.key("t")  # 提醒设置(&T)
    time.sleep(0.3)
    desk.click(*REMINDER_FIELD)
    if reminder < 60:
        session.x(["xdotool", "key", "--delay", "15", "--repeat", str(60 - reminder), "Down"])
    time.sleep(0.3)


def run_and_listen(session, server, desk, seconds, reminder, label, during=None):
    """Starts a run set up before, waits for its banner and returns the
    sounds recorded, Ctrl+P's time in the recording and what the poll saw,
    timed from just before Ctrl+P.
    `during(started)` is called while the run goes on."""
    recorder = server.record(os.path.join(server.folder, f"{label}.raw"))
    watch = ProgramWatch(server, desk.proc.pid)
    time.sleep(0.5)
    desk.focus()
    # Start opens a stream at once when the first cue is a second away,
    # often before xdotool has returned: what the poll saw is timed from
    # before the key went.
    sent = time.monotonic()
    session.key("ctrl+p")
    started = time.monotonic()
    if during:
        during(started)
    banner = desk.rect(BANNER)
    wait_shot(session, lambda s: s.count(banner, is_red_dominant) > banner[2] * banner[3] // 3,
              "the banner at the end of the run", seconds + DEADLINE)
    log(f"{label}: banner {time.monotonic() - started:.1f} s after Ctrl+P")
    session.screenshot(f"{label}-banner")
    time.sleep(1.0)  # the last chime's sound reaches the recording
    seen = watch.stop()
    sounds = sounds_in(finish(recorder))
    return sounds, started - recorder.started, [(t - sent, s) for t, s in seen]


def check_streams(seen, streams, where):
    """The run's sounds went out on `streams` playback streams, none of them
    open before the run: a second before each cue the program makes a stream
    ready, which runs on from cue to cue until a second and a half after
    the last."""
    indices = sorted({i for _, found in seen for i in found})
    # Under Wine the streams are its audio layer's, opened on its own terms.
    if RUNNER:
        check(indices, f"{where}: no playback stream was seen")
    else:
        check(len(indices) == streams, f"{where}: {len(indices)} playback streams seen, not "
              f"{streams} (streams {indices})")
    early = [s for t, s in seen if t < 0 and s]
    check(not early, f"{where}: a stream was open before Ctrl+P: {early}")


USUAL_SOUNDS = (
    f"sox -n -r {RATE} -c 1 -b 16 reminder.wav synth {REMINDER_SECONDS} "
    f"sine {REMINDER_HZ} vol 0.5 && lame --quiet reminder.wav WAV/Sound.mp3 && "
    f"sox -n -r {RATE} -c 1 -b 16 WAV/Ding.wav synth {CHIME_SECONDS} "
    f"sine {CHIME_HZ} vol 0.5")


class SoundSession:
    """An X session and a sound server, with the desk started in a folder of
    test sounds; everything ends with it."""

    def __init__(self, name, sounds=None):
        """`sounds`, when given, is a shell command that makes WAV/Sound.mp3
        and WAV/Ding.wav in the session's folder in place of the usual ones."""
        self.name = name
        self.folder = tempfile.mkdtemp(prefix="horavel-sound-e2e-")
        self.server = None
        self.session = None
        try:
            self.server = SoundServer(self.folder)
            self.session = Session(1920, 1080, False, name, ARTIFACTS)
            for key in [k for k in self.session.env if k.startswith(("SDL_", "PULSE_", "PIPEWIRE_"))]:
                del self.session.env[key]
            for key in ("XDG_RUNTIME_DIR", "PULSE_CLIENTCONFIG", "DBUS_SESSION_BUS_ADDRESS"):
                self.session.env[key] = self.server.env[key]
            os.mkdir(os.path.join(self.folder, "WAV"))
            self.make_sounds(sounds or USUAL_SOUNDS)
        except BaseException:
            self.close()
            raise

    def make_sounds(self, command):
        subprocess.run(command, shell=True, check=True, cwd=self.folder)

    def start_desk(self):
        desk = Desk(self.session, cwd=self.folder)
        wait_digits_drawn(self.session, desk)
        return desk

    def close(self):
        if self.session:
            self.session.close()
        if self.server:
            self.server.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            if self.session:
                self.session.dump_logs()
            if self.server:
                self.server.dump_logs()
            self.keep_recordings()
        self.close()

    def keep_recordings(self):
        """The recordings of a failed case, as raw 16-bit mono at RATE."""
        if not ARTIFACTS:
            return
        os.makedirs(ARTIFACTS, exist_ok=True)
        for name in os.listdir(self.folder):
            if name.endswith(".raw"):
                kept = os.path.join(ARTIFACTS, f"{self.name}-{name}")
                shutil.copyfile(os.path.join(self.folder, name), kept)
                log(f"recording kept: {kept}")


def check_quiet_exit(session, desk):
    desk.quit()
    text = program_output(desk.proc)
    check("cannot open the audio output" not in text,
          f"the program could not open its audio output:\n{text}")


def wait_streams(server, desk, present, what, timeout=DEADLINE):
    """Waits until the program has a playback stream (or has none)."""
    wait_for(lambda: bool(server.streams_of(desk.proc.pid)) == present, what, timeout, 0.05)


def start_run(session, desk):
    desk.focus()
    session.key("ctrl+p")
    return time.monotonic()


def check_signal_ends(desk, signum, where):
    """The signal ends the program at once, by the signal's default action."""
    name = signal.Signals(signum).name
    sent = time.monotonic()
    desk.proc.send_signal(signum)
    try:
        desk.proc.wait(1.0)
    except subprocess.TimeoutExpired:
        raise Failure(f"{where}: the program was still running 1 s after {name}") from None
    check(desk.proc.returncode == -signum,
          f"{where}: the program ended with {desk.proc.returncode} after {name}")
    log(f"{where}: {name} ended the program in {time.monotonic() - sent:.3f} s")


def check_menu_opens(session, desk, where):
    """The window answers: its context menu opens, and closes again."""
    before = {w["id"] for w in session.windows_of(desk.proc)}
    desk.click(*PLAIN_SPOT, button=3)
    menu = session.wait_window(desk.proc, f"the context menu ({where})",
                               lambda w: w["override"] and w["id"] not in before, DEADLINE)
    session.key("Escape")
    wait_for(lambda: all(w["id"] != menu["id"] for w in session.windows_of(desk.proc)),
             f"the context menu to close ({where})")


def peak_memory_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise Failure(f"no VmHWM for process {pid}")


def wav_with_rate(source, target, rate):
    """A copy of the WAV file `source` whose header gives `rate` as its rate."""
    with open(source, "rb") as f:
        data = bytearray(f.read())
    at = data.find(b"fmt ")
    check(at >= 0, f"{source} has no fmt chunk")
    data[at + 12:at + 16] = rate.to_bytes(4, "little")
    with open(target, "wb") as f:
        f.write(data)


# --------------------------------------------------------------------------
# Cases


def case_run():
    """No stream after start-up; a run of 0:00:07 with reminder 6 is heard
    (the reminder about 1 s after Start, then five chimes a second apart),
    all on the one stream made ready at Start; none is left 3 s after the
    end."""
    with SoundSession("desk-sound-run") as s:
        desk = s.start_desk()
        time.sleep(1.5)
        check_silent_program(s.server, desk, "after start-up")
        set_run(s.session, desk, 7, 6)
        sounds, start, seen = run_and_listen(s.session, s.server, desk, 7, 6, "run")
        check_run_heard(sounds, start, 7, 6, "the run")
        check_streams(seen, 1, "the run")
        time.sleep(2.0)
        check_silent_program(s.server, desk, "3 s after the last sound")
        check_quiet_exit(s.session, desk)


def case_reminder_ends():
    """A reminder that ends mid-run leaves no stream behind: 3 s after it
    ended, well before the chimes, the program holds nothing of the sound
    server's."""
    with SoundSession("desk-sound-reminder-ends") as s:
        desk = s.start_desk()
        set_run(s.session, desk, 14, 12)
        checked = []

        def during(started):
            # The reminder plays 2 s after Ctrl+P and lasts 0.4 s; the first
            # chime comes 9 s after Ctrl+P, and its stream is made ready a
            # second before it.
            time.sleep(max(0.0, started + 2 + REMINDER_SECONDS + 3 - time.monotonic()))
            check_silent_program(s.server, desk, "3 s after the reminder ended")
            checked.append(time.monotonic() - started)
        sounds, start, seen = run_and_listen(s.session, s.server, desk, 14, 12, "run", during)
        check(checked and checked[0] < 8,
              f"the check came too late ({checked}), once the first chime's stream was made ready")
        check_run_heard(sounds, start, 14, 12, "the run")
        # The reminder's stream, then the chimes'.
        check_streams(seen, 2, "the run")
        check_quiet_exit(s.session, desk)


def case_server_restart():
    """The sound server restarted while the program is idle: the next run is
    heard all the same."""
    with SoundSession("desk-sound-server-restart") as s:
        desk = s.start_desk()
        set_run(s.session, desk, 7, 6)
        sounds, start, _ = run_and_listen(s.session, s.server, desk, 7, 6, "before")
        check_run_heard(sounds, start, 7, 6, "the run before the restart")

        s.server.stop()
        time.sleep(1.0)
        s.server.start()
        time.sleep(1.0)
        check_silent_program(s.server, desk, "after the restart")
        # The fields keep their values: the same run again.
        sounds, start, _ = run_and_listen(s.session, s.server, desk, 7, 6, "after")
        check_run_heard(sounds, start, 7, 6, "the run after the restart")
        check_quiet_exit(s.session, desk)


def case_server_restart_mid_run():
    """The sound server restarted between two chimes of a run: every chime
    after the server is back is heard from the new one, on its beat."""
    with SoundSession("desk-sound-server-restart-mid-run") as s:
        desk = s.start_desk()
        set_run(s.session, desk, 7, 6)
        started = start_run(s.session, desk)
        # The count 5 is found 2 s after Ctrl+P (see check_run_heard), and
        # its chime lasts a quarter of a second.
        time.sleep(max(0.0, started + 2.35 - time.monotonic()))
        s.server.stop()
        s.server.start()
        recorder = s.server.record(os.path.join(s.folder, "after-restart.raw"))
        back = recorder.started - started
        banner = desk.rect(BANNER)
        wait_shot(s.session,
                  lambda shot: shot.count(banner, is_red_dominant) > banner[2] * banner[3] // 3,
                  "the banner at the end of the run", 7 + DEADLINE)
        time.sleep(1.0)
        sounds = sounds_in(finish(recorder))
        due = [(n, 7 - n - back) for n in range(5, 0, -1) if 7 - n - back > 0.3]
        log(f"server back {back:.2f} s after Ctrl+P; heard {describe(sounds)}; chimes due at "
            f"{', '.join(f'{t:.2f}' for _, t in due)} s")
        check(len(due) >= 2, f"the server took {back:.1f} s to come back: too few chimes left")
        for count, at in due:
            check(any(abs(a - at) < 0.12 and abs(hz - CHIME_HZ) < 40 for a, _, hz in sounds),
                  f"the chime at the count {count}, due {at:.2f} s into the recording after the "
                  f"restart, was not heard then: {describe(sounds)}")
        check_quiet_exit(s.session, desk)


def case_signals():
    """SIGTERM and SIGINT end the program within a second while it is idle,
    while the reminder sounds and while a chime sounds: no library turns
    them into something the program does not read."""
    with SoundSession("desk-sound-signals") as s:
        for signum in (signal.SIGTERM, signal.SIGINT):
            for moment in ("idle", "reminder", "chime"):
                where = f"{signal.Signals(signum).name} during the {moment}"
                desk = s.start_desk()
                if moment == "reminder":
                    set_run(s.session, desk, 7, 6)
                    start_run(s.session, desk)
                    wait_streams(s.server, desk, True, f"the reminder to sound ({where})")
                elif moment == "chime":
                    # A reminder above the total is never found: the first
                    # sound of the run is the chime at 5.
                    set_run(s.session, desk, 7, 60)
                    start_run(s.session, desk)
                    wait_streams(s.server, desk, True, f"the chime to sound ({where})")
                check_signal_ends(desk, signum, where)


def case_odd_rates():
    """Rates at the player's bounds. A WAV whose header gives 1 Hz, as the
    reminder, is refused with the error box at start-up and the program
    carries on. An 8-channel reminder at 1 kHz, the lowest rate the player
    takes, is heard at a cost within a few MB of the usual files; Ctrl+S
    while it sounds closes its output, the window still answers, and SIGTERM
    still ends the program."""
    with SoundSession("desk-sound-odd-rates") as s:
        desk = s.start_desk()
        set_run(s.session, desk, 7, 6)
        sounds, start, _ = run_and_listen(s.session, s.server, desk, 7, 6, "usual")
        check_run_heard(sounds, start, 7, 6, "the run with the usual files")
        usual = peak_memory_kb(desk.proc.pid)
        desk.quit()

        s.make_sounds("sox -n -r 1000 -c 8 -b 16 WAV/lowest.wav synth 60 sine 100 vol 0.5 && "
                      "mv WAV/lowest.wav WAV/Sound.mp3")
        where = "a 1 kHz 8-channel reminder"
        desk = s.start_desk()
        set_run(s.session, desk, 9, 8)
        start_run(s.session, desk)
        wait_streams(s.server, desk, True, f"{where} to sound")
        time.sleep(0.5)
        s.session.key("ctrl+s")
        wait_streams(s.server, desk, False, f"Ctrl+S to close the output of {where}")
        check_menu_opens(s.session, desk, f"after Ctrl+S on {where}")
        lowest = peak_memory_kb(desk.proc.pid)
        log(f"peak memory: {usual / 1024:.1f} MB with the usual files, {lowest / 1024:.1f} MB "
            f"with {where}")
        check(lowest - usual < 4 * 1024, f"{where} takes the program's peak memory from "
              f"{usual / 1024:.1f} MB to {lowest / 1024:.1f} MB")
        check_signal_ends(desk, signal.SIGTERM, f"after Ctrl+S on {where}")

        s.make_sounds("sox -n -r 8000 -c 8 -b 16 eight.wav synth 0.2 sine 440 vol 0.5")
        wav_with_rate(os.path.join(s.folder, "eight.wav"), os.path.join(s.folder, "WAV/Sound.mp3"),
                      1)
        desk = Desk(s.session, cwd=s.folder, wait=False)
        desk.wait_box("the error box for a 1 Hz reminder")
        s.session.key("Return")
        desk.wait_window()
        wait_digits_drawn(s.session, desk)
        check_menu_opens(s.session, desk, "after the box for a 1 Hz reminder")
        check_signal_ends(desk, signal.SIGTERM, "after the box for a 1 Hz reminder")


def case_hung_server():
    """With the PulseAudio layer stopped (SIGSTOP), a run goes on: the digits
    change every second and the banner shows at zero. After SIGCONT the next
    run is heard. And a program whose sound waits for a stopped server still
    ends at once when told to."""
    with SoundSession("desk-sound-hung-server") as s:
        pulse = s.server.daemons[-1]
        desk = s.start_desk()
        set_run(s.session, desk, 7, 6)
        seconds, banner = desk.rect(SECONDS_UNITS), desk.rect(BANNER)
        os.kill(pulse.pid, signal.SIGSTOP)
        try:
            held = s.session.screenshot().region(seconds)
            started = start_run(s.session, desk)
            changes = []
            while True:
                shot = s.session.screenshot()
                now = time.monotonic() - started
                if changed_pixels(held, shot.region(seconds)) > 0:
                    changes.append(now)
                    held = shot.region(seconds)
                if shot.count(banner, is_red_dominant) > banner[2] * banner[3] // 3:
                    break
                check(now < 7 + DEADLINE, f"no banner {now:.1f} s after Ctrl+P; the seconds "
                      f"changed at {', '.join(f'{t:.1f}' for t in changes)} s")
                time.sleep(0.1)
            log(f"server stopped: the seconds changed at "
                f"{', '.join(f'{t:.1f}' for t in changes)} s, the banner at {now:.1f} s")
            s.session.screenshot("hung-banner")
            log(f"server stopped: the program's threads wait in "
                f"{', '.join(thread_waits(desk.proc.pid))}")
            # A screenshot takes a few tenths of a second on a busy machine,
            # so changes a second apart can be seen up to two seconds apart;
            # a window held by the sound server stays unchanged to the end.
            gaps = [b - a for a, b in zip([0.0] + changes, changes)]
            check(len(changes) >= 6 and max(gaps) < 2.5,
                  f"the count did not go on once a second with the server stopped: the seconds "
                  f"changed at {', '.join(f'{t:.1f}' for t in changes)} s")
            check_menu_opens(s.session, desk, "at the end of a run with the server stopped")
        finally:
            os.kill(pulse.pid, signal.SIGCONT)
        time.sleep(2.0)
        sounds, start, _ = run_and_listen(s.session, s.server, desk, 7, 6, "after")
        check_run_heard(sounds, start, 7, 6, "the run after SIGCONT")

        # Ended while its player waits for the stopped server.
        os.kill(pulse.pid, signal.SIGSTOP)
        try:
            start_run(s.session, desk)
            time.sleep(2.5)  # the reminder's play is waiting for the server
            ending = time.monotonic()
            desk.quit()
            took = time.monotonic() - ending
            log(f"with the server stopped, the program ended {took:.2f} s after Exit was chosen")
            # The player gives its thread a second to let go of the server;
            # the rest is the menu's clicks and the process's end.
            check(took < 3.0, f"with the server stopped, the program ended {took:.2f} s after "
                  f"Exit was chosen, not at once")
        finally:
            os.kill(pulse.pid, signal.SIGCONT)


def case_channels():
    """A 7-channel reminder and a 5-channel chime are heard, converted to a
    layout the sound server takes."""
    sounds = (f"sox -n -r {RATE} -c 7 -b 16 WAV/Sound.mp3.wav synth {REMINDER_SECONDS} "
              f"sine {REMINDER_HZ} vol 0.5 && mv WAV/Sound.mp3.wav WAV/Sound.mp3 && "
              f"sox -n -r {RATE} -c 5 -b 16 WAV/Ding.wav synth {CHIME_SECONDS} "
              f"sine {CHIME_HZ} vol 0.5")
    with SoundSession("desk-sound-channels", sounds) as s:
        desk = s.start_desk()
        set_run(s.session, desk, 7, 6)
        sounds, start, seen = run_and_listen(s.session, s.server, desk, 7, 6, "run")
        check_run_heard(sounds, start, 7, 6, "the run with 7 and 5 channels")
        check_quiet_exit(s.session, desk)


def case_long_file():
    """Long files as the reminder and the chime, their sound at the start,
    then silence: a 10-minute 44.1 kHz stereo WAV (over 100 MB) and a
    15-minute MP3. The run sounds the same, the chimes a second apart, and
    the program's peak memory stays within a few MB of a run with the usual
    files."""
    with SoundSession("desk-sound-long-file") as s:
        desk = s.start_desk()
        set_run(s.session, desk, 7, 6)
        sounds, start, _ = run_and_listen(s.session, s.server, desk, 7, 6, "usual")
        check_run_heard(sounds, start, 7, 6, "the run with the usual files")
        usual = peak_memory_kb(desk.proc.pid)
        desk.quit()

        s.make_sounds(
            f"sox -n -r {RATE} -c 2 -b 16 WAV/long.wav synth {REMINDER_SECONDS} "
            f"sine {REMINDER_HZ} vol 0.5 pad 0 10:00 && mv WAV/long.wav WAV/Sound.mp3 && "
            f"sox -n -r 22050 -c 1 -b 16 long.wav synth {CHIME_SECONDS} sine {CHIME_HZ} "
            f"vol 0.5 pad 0 15:00 && lame --quiet -b 32 long.wav WAV/Ding.wav && rm long.wav")
        size = os.path.getsize(os.path.join(s.folder, "WAV", "Sound.mp3"))
        log(f"the 10-minute reminder is {size / 2**20:.0f} MiB")
        desk = s.start_desk()
        set_run(s.session, desk, 7, 6)
        sounds, start, _ = run_and_listen(s.session, s.server, desk, 7, 6, "long")
        check_run_heard(sounds, start, 7, 6, "the run with 15-minute files")
        long = peak_memory_kb(desk.proc.pid)
        log(f"peak memory: {usual / 1024:.1f} MB with the usual files, "
            f"{long / 1024:.1f} MB with the long ones")
        check(long - usual < 8 * 1024, f"long files take the program's peak memory from "
              f"{usual / 1024:.1f} MB to {long / 1024:.1f} MB")
        check_quiet_exit(s.session, desk)


CASES = {"run": case_run, "reminder_ends": case_reminder_ends,
         "server_restart_mid_run": case_server_restart_mid_run,
         "server_restart": case_server_restart, "signals": case_signals,
         "odd_rates": case_odd_rates, "hung_server": case_hung_server,
         "channels": case_channels, "long_file": case_long_file}

if __name__ == "__main__":
    signal_safe()
    raise SystemExit(run_cases(CASES))
