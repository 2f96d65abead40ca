# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
"""Drives the built Horavel programs from outside, as a user would.

Each test gets its own X server (Xvfb on a free display number), optionally a
window manager (openbox), starts the real executable and acts on it with
xdotool only: pointer, buttons and keys. What it sees comes from xwininfo,
xprop and screenshots taken with ImageMagick's `import`, read here as raw PPM
and compared by regions (digit boxes, banner), never as whole images.

Only the Python standard library is used.
"""

import ctypes
import os
import random
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

# Deadlines are generous so that a sanitizer build, which starts several
# times slower, passes too; polling returns as soon as the state is reached.
START_DEADLINE = float(os.environ.get("HORAVEL_E2E_START_DEADLINE", "60"))
DEADLINE = float(os.environ.get("HORAVEL_E2E_DEADLINE", "10"))

# What the programs are started through: nothing for the Linux programs,
# tests/wine/wine-run.sh and its Wine prefix for the Windows ones.
RUNNER = shlex.split(os.environ.get("HORAVEL_E2E_RUNNER", ""))


def program_command(path):
    return RUNNER + [path]


_LIBC = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_driver():
    # Runs in each child before it starts: should the driver be killed (a
    # ctest time-out), the X server and the programs end with it.
    _LIBC.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def end_process(proc, grace=10):
    """Asks a process to end, and kills it if it has not within grace seconds."""
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


_T0 = time.monotonic()


def log(*parts):
    print(f"{time.monotonic() - _T0:6.1f}s", *parts, flush=True)


def wait_for(probe, what, timeout=DEADLINE, interval=0.1):
    """Calls probe() until it returns something truthy; fails after timeout."""
    end = time.monotonic() + timeout
    while True:
        found = probe()
        if found:
            return found
        if time.monotonic() > end:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


# --------------------------------------------------------------------------
# Pictures


class Image:
    """An RGB screenshot: width, height and 3 bytes a pixel, row by row."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = data

    @staticmethod
    def from_ppm(blob):
        # P6 header: magic, width, height, maxval, each separated by white space
        # (comments are not written by import).
        fields = []
        pos = 0
        while len(fields) < 4:
            while blob[pos:pos + 1].isspace():
                pos += 1
            if blob[pos:pos + 1] == b"#":
                pos = blob.index(b"\n", pos) + 1
                continue
            start = pos
            while not blob[pos:pos + 1].isspace():
                pos += 1
            fields.append(blob[start:pos])
        pos += 1
        check(fields[0] == b"P6", f"not a binary PPM: {fields[0]!r}")
        width, height, maxval = int(fields[1]), int(fields[2]), int(fields[3])
        check(maxval == 255, f"PPM depth is not 8 bits (maxval {maxval})")
        data = blob[pos:pos + width * height * 3]
        check(len(data) == width * height * 3, "truncated PPM")
        return Image(width, height, data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def clip(self, x, y, w, h):
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        return x0, y0, max(0, x1 - x0), max(0, y1 - y0)

    def pixels(self, x, y, w, h):
        """The pixels of a rectangle as (x, y, (r, g, b)), row by row."""
        x, y, w, h = self.clip(x, y, w, h)
        for yy in range(y, y + h):
            row = self.data[(yy * self.width + x) * 3:(yy * self.width + x + w) * 3]
            for i in range(w):
                yield x + i, yy, (row[3 * i], row[3 * i + 1], row[3 * i + 2])

    def mask(self, rect, test):
        """The set of (dx, dy) offsets inside rect whose pixel passes test."""
        x, y, w, h = rect
        return {(px - x, py - y) for px, py, c in self.pixels(x, y, w, h) if test(c)}

    def count(self, rect, test):
        return sum(1 for _, _, c in self.pixels(*rect) if test(c))

    def region(self, rect):
        """The raw bytes of a rectangle, for comparing one region over time."""
        x, y, w, h = self.clip(*rect)
        return b"".join(self.data[(yy * self.width + x) * 3:(yy * self.width + x + w) * 3]
                        for yy in range(y, y + h))

    def save_png(self, path):
        raw = b"".join(b"\x00" + self.data[y * self.width * 3:(y + 1) * self.width * 3]
                       for y in range(self.height))

        def chunk(kind, body):
            return (len(body).to_bytes(4, "big") + kind + body +
                    (zlib.crc32(kind + body) & 0xFFFFFFFF).to_bytes(4, "big"))

        header = (self.width.to_bytes(4, "big") + self.height.to_bytes(4, "big") +
                  bytes([8, 2, 0, 0, 0]))
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                      chunk(b"IDAT", zlib.compress(raw, 3)) + chunk(b"IEND", b""))


def is_white(c):
    return c[0] >= 200 and c[1] >= 200 and c[2] >= 200


def is_dark(c):
    return max(c) < 110


def is_red_dominant(c):
    # Red, not the orange of the wood (about 198, 129, 74).
    return c[0] >= 140 and c[1] <= 0.55 * c[0] and c[2] <= 0.5 * c[0]


def changed_pixels(a, b, threshold=60):
    """How many pixels of two same-sized regions (raw bytes) differ clearly."""
    check(len(a) == len(b), "regions of different sizes")
    n = 0
    for i in range(0, len(a), 3):
        if (abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2])) > threshold:
            n += 1
    return n


def similarity(m1, m2):
    """Intersection over union of two pixel masks (1.0 for identical)."""
    if not m1 and not m2:
        return 1.0
    return len(m1 & m2) / len(m1 | m2)


def scaled(rect, factor):
    x, y, w, h = rect
    x0, y0 = round(x * factor), round(y * factor)
    return x0, y0, round((x + w) * factor) - x0, round((y + h) * factor) - y0


# --------------------------------------------------------------------------
# The X server, the window manager and the programs


class Session:
    """One Xvfb, optionally openbox on it, and the programs started on it.

    Everything started is ended when the session closes, by process id."""

    def __init__(self, width, height, wm=False, name="session", artifacts=None):
        self.width, self.height = width, height
        self.name = name
        self.artifacts = artifacts
        self.tmp = tempfile.mkdtemp(prefix="horavel-e2e-")
        if artifacts and os.path.isdir(artifacts):
            # This test's pictures from an earlier run would mislead.
            for old in os.listdir(artifacts):
                if old.startswith(name + "-"):
                    os.remove(os.path.join(artifacts, old))
        self.procs = []
        self.shots = 0
        self.xvfb, number = self._start_xvfb(width, height)
        self.display = ":" + number
        self.env = self._clean_env()
        log(f"[{name}] Xvfb {self.display} {width}x{height}" + (" + openbox" if wm else ""))
        self.wm = None
        if wm:
            try:
                self._start_openbox()
            except BaseException:
                self.close()
                raise

    def _start_openbox(self):
        # openbox now and then stalls at start-up on a busy machine; a fresh
        # one on the same screen comes up at once.
        attempts = 3
        for attempt in range(1, attempts + 1):
            self.wm = self.spawn(["openbox", "--sm-disable"], f"openbox-{attempt}")
            try:
                wait_for(self._wm_ready, "openbox to manage the screen", START_DEADLINE / attempts)
                return
            except Failure:
                with open(self.wm.logfile, "rb") as out:
                    said = out.read().decode(errors="replace").strip()
                log(f"[{self.name}] openbox attempt {attempt} not ready; it said: {said or '-'}")
                self.wm.kill()
                self.wm.wait()
                if attempt == attempts:
                    raise

    def _start_xvfb(self, width, height):
        # Each session takes a display number of its own at random, well
        # away from the low numbers: a server that has just ended can still
        # remove the socket of a new one that reuses its number at once.
        for _ in range(20):
            wanted = random.randint(200, 30000)
            if os.path.exists(f"/tmp/.X{wanted}-lock"):
                continue
            read_end, write_end = os.pipe()
            # -noreset: an X server resets whenever its last client leaves and
            # drops the connections it has not answered yet. Without a window
            # manager the only clients while a program starts are the short
            # xdotool and xwininfo polls; one ending at the wrong moment
            # resets the server under the program, which then aborts with
            # "could not connect to display".
            with open(os.path.join(self.tmp, "xvfb.log"), "ab") as err:
                xvfb = subprocess.Popen(
                    ["Xvfb", f":{wanted}", "-displayfd", str(write_end), "-screen", "0",
                     f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
                    pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=err,
                    start_new_session=True, preexec_fn=_die_with_driver)
            os.close(write_end)
            number = b""
            end = time.monotonic() + START_DEADLINE
            with os.fdopen(read_end, "rb") as pipe:
                while not number.endswith(b"\n") and time.monotonic() < end:
                    byte = pipe.read(1)
                    if not byte:
                        break
                    number += byte
            if number.strip().isdigit():
                return xvfb, number.decode().strip()
            # That number was taken after all: try another.
            xvfb.kill()
            xvfb.wait()
        raise Failure("Xvfb did not start (no display number)")

    def _clean_env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "WAYLAND", "XDG_SESSION")) and k != "XAUTHORITY"}
        env["DISPLAY"] = self.display
        if not RUNNER:
            env["QT_QPA_PLATFORM"] = "xcb"
        env.setdefault("XDG_RUNTIME_DIR", self.tmp)
        # Sounds go to a null device; the machine has no sound card.
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        # openbox reads its settings from $HOME; keep it away from the user's.
        env["HOME"] = self.tmp
        if RUNNER:
            # Programs under Wine: a Wine prefix for this X server alone.
            env["HORAVEL_WINE_SESSION"] = os.path.join(self.tmp, "wine")
        return env

    def _wm_ready(self):
        out = self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check_rc=False)
        return "window id" in out

    def x(self, args, check_rc=True, binary=False):
        done = subprocess.run(args, env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60)
        if check_rc and done.returncode != 0:
            raise Failure(f"{' '.join(args)} failed ({done.returncode}): "
                          f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout if binary else done.stdout.decode(errors="replace")

    def spawn(self, args, label, cwd=None, extra_env=None):
        env = dict(self.env)
        env.update(extra_env or {})
        logfile = os.path.join(self.tmp, f"{label}.log")
        with open(logfile, "wb") as out:
            proc = subprocess.Popen(args, cwd=cwd, env=env, stdout=out,
                                    stderr=subprocess.STDOUT, start_new_session=True,
                                    preexec_fn=_die_with_driver)
        proc.label = label
        proc.logfile = logfile
        self.procs.append(proc)
        return proc

    def close(self):
        for proc in reversed(self.procs):
            end_process(proc)
        if "HORAVEL_WINE_SESSION" in self.env:
            # Wine's own processes (its server, the desktop) end with the prefix.
            subprocess.run(["wineserver", "-k"], env=dict(
                self.env, WINEPREFIX=self.env["HORAVEL_WINE_SESSION"]), timeout=60,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        end_process(self.xvfb)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            self.dump_logs()
            if self.artifacts:
                try:
                    self.screenshot("at-failure")
                except Exception:  # the screen may be gone already
                    pass
        self.close()

    def dump_logs(self):
        for proc in self.procs:
            try:
                with open(proc.logfile, "rb") as f:
                    text = f.read().decode(errors="replace").strip()
            except OSError:
                continue
            if text:
                log(f"--- output of {proc.label} ---\n{text}\n--- end of {proc.label} ---")

    # -- looking ---------------------------------------------------------

    def screenshot(self, label=None):
        blob = self.x(["import", "-window", "root", "-depth", "8", "ppm:-"], binary=True)
        image = Image.from_ppm(blob)
        if label and self.artifacts:
            os.makedirs(self.artifacts, exist_ok=True)
            self.shots += 1
            path = os.path.join(self.artifacts, f"{self.name}-{self.shots:02d}-{label}.png")
            image.save_png(path)
            log(f"[{self.name}] screenshot: {path}")
        return image

    def window_info(self, wid):
        out = self.x(["xwininfo", "-id", str(wid)], check_rc=False)

        def field(name):
            m = re.search(rf"{name}:\s*(-?\S+)", out)
            return m.group(1) if m else None

        if field("Width") is None:
            return None  # the window is gone
        title = re.search(r'Window id: \S+ "(.*)"', out)
        return {
            "id": int(wid),
            "x": int(field("Absolute upper-left X")),
            "y": int(field("Absolute upper-left Y")),
            "w": int(field("Width")),
            "h": int(field("Height")),
            "viewable": field("Map State") == "IsViewable",
            "override": field("Override Redirect State") == "yes",
            "title": title.group(1) if title else "",
        }

    def windows_of(self, proc):
        """The viewable windows that a program made (by _NET_WM_PID)."""
        out = self.x(["xdotool", "search", "--pid", str(proc.pid)], check_rc=False)
        infos = [self.window_info(w) for w in out.split()]
        return [i for i in infos if i and i["viewable"] and i["w"] > 3 and i["h"] > 3]

    def root_window(self):
        return int(re.search(r"Window id: (0x[0-9a-f]+)",
                             self.x(["xwininfo", "-root"])).group(1), 16)

    def focused_window(self):
        out = self.x(["xdotool", "getwindowfocus"], check_rc=False).strip()
        return int(out) if out.isdigit() else None

    def prop(self, wid, name):
        return self.x(["xprop", "-id", str(wid), name], check_rc=False).strip()

    def is_dialog(self, wid):
        """A box rather than a main window: both carry the program's title."""
        return "_NET_WM_WINDOW_TYPE_DIALOG" in self.prop(wid, "_NET_WM_WINDOW_TYPE")

    def check_titled(self, wid, title):
        """The title that task switchers and window lists show."""
        for name in ("_NET_WM_NAME", "WM_NAME"):
            value = self.prop(wid, name)
            check(value.endswith(f'= "{title}"'), f"the window's {name} is not {title!r}: {value}")

    def wait_window(self, proc, what, match, timeout=START_DEADLINE):
        def probe():
            check(proc.poll() is None,
                  f"{proc.label} ended (exit {proc.returncode}) while waiting for {what}")
            found = [w for w in self.windows_of(proc) if match(w)]
            return found[0] if len(found) == 1 else None
        return wait_for(probe, what, timeout)

    # -- acting ------------------------------------------------------------

    def move(self, x, y):
        # (xdotool's --sync waits long when the pointer is already there.)
        self.x(["xdotool", "mousemove", str(x), str(y)])
        wait_for(lambda: self.pointer() == (x, y), f"the pointer to reach {x},{y}")

    def click(self, x, y, button=1):
        self.move(x, y)
        self.x(["xdotool", "click", str(button)])

    def key(self, *keys):
        self.x(["xdotool", "key", "--delay", "30", *keys])

    def type(self, text):
        self.x(["xdotool", "type", "--delay", "40", text])

    def pointer(self):
        out = self.x(["xdotool", "getmouselocation", "--shell"])
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"])


# --------------------------------------------------------------------------
# Watching a region of the screen over time


def wait_shot(session, test, what, timeout=DEADLINE):
    """Takes screenshots until one passes test; returns that one."""
    def probe():
        shot = session.screenshot()
        return shot if test(shot) else None
    return wait_for(probe, what, timeout)


def wait_change(session, rect, before, what, timeout):
    """Waits for a region to differ clearly from its earlier bytes."""
    started = time.monotonic()
    shot = wait_shot(session, lambda s: changed_pixels(before, s.region(rect)) > 15, what,
                     timeout)
    log(f"{what}: {time.monotonic() - started:.1f} s")
    return shot


def wait_counting(session, rect, before, what):
    """The digit changes twice: a start may first redraw the set time at
    once, and only a running count changes it again a second later."""
    shot = wait_change(session, rect, before, what, 5)
    wait_change(session, rect, shot.region(rect), f"{what}, the next second", 5)


def check_still(session, rect, what, span=2.2):
    """The region keeps exactly its look for span seconds."""
    held = session.screenshot().region(rect)
    end = time.monotonic() + span
    while time.monotonic() < end:
        time.sleep(0.3)
        check(changed_pixels(held, session.screenshot().region(rect)) == 0, what)


# --------------------------------------------------------------------------
# Ending a program the way a user does, and what a clean end looks like

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "SUMMARY: UndefinedBehaviorSanitizer")


def program_output(proc):
    with open(proc.logfile, "rb") as f:
        return f.read().decode(errors="replace")


def expect_clean_exit(session, proc, timeout=START_DEADLINE):
    """The program has ended by itself with status 0 and no sanitizer report."""
    try:
        proc.wait(timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"{proc.label} did not end within {timeout:.0f} s") from None
    text = program_output(proc)
    for mark in SANITIZER_MARKS:
        check(mark not in text, f"{proc.label} reported '{mark}':\n{text}")
    check(proc.returncode == 0, f"{proc.label} ended with status {proc.returncode}")


def quit_from_menu(session, proc, at):
    """Right-click at a point of the window and choose 退出(&X) by its letter."""
    before = {w["id"] for w in session.windows_of(proc)}
    session.click(at[0], at[1], button=3)
    session.wait_window(proc, "the context menu", lambda w: w["override"] and
                        w["id"] not in before, DEADLINE)
    session.key("x")
    expect_clean_exit(session, proc)


# --------------------------------------------------------------------------
# Running the cases of a script


def run_cases(cases):
    """python3 script.py CASE [ARG]: runs one registered case by name."""
    if len(sys.argv) < 2 or sys.argv[1] not in cases:
        print(f"usage: {sys.argv[0]} CASE [ARG]; cases: {', '.join(sorted(cases))}")
        return 2
    name = sys.argv[1]
    args = sys.argv[2:]
    started = time.monotonic()
    try:
        cases[name](*args)
    except Exception:
        traceback.print_exc()
        log(f"FAIL {name} {' '.join(args)} ({time.monotonic() - started:.1f} s)")
        return 1
    log(f"PASS {name} {' '.join(args)} ({time.monotonic() - started:.1f} s)")
    return 0


def signal_safe():
    # ctest ends a test that runs too long with SIGTERM; the session's cleanup
    # (ending Xvfb and the programs) runs through the normal exception path.
    def on_term(signum, frame):
        raise SystemExit(f"terminated by signal {signum}")
    signal.signal(signal.SIGTERM, on_term)
