# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
"""The programs on a Wayland session: a headless weston compositor with
XWayland. horavel_desk goes through XWayland, where it can stay on top of
the other windows, unless the user has chosen a platform; horavel_screen
stays a native Wayland client.

    python3 wayland_e2e.py desk_on_xwayland

Which window system a program ended up on is seen from both sides: as an X
window on weston's XWayland display (xdotool), and as a Wayland toplevel
with the program's title in the client's own protocol log (WAYLAND_DEBUG).
"""

import os
import re
import shutil
import subprocess
import tempfile

from horavel_e2e import (START_DEADLINE, _die_with_driver, check, end_process, log, run_cases,
                         signal_safe, wait_for)

DESK = os.environ.get("HORAVEL_DESK", "horavel_desk")
SCREEN = os.environ.get("HORAVEL_SCREEN", "horavel_screen")


class Weston:
    """weston on its headless back end, with XWayland, in a runtime folder
    of its own; ends with everything started on it."""

    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix="horavel-wayland-")
        os.chmod(self.tmp, 0o700)
        self.socket = "horavel-wayland"
        self.logfile = os.path.join(self.tmp, "weston.log")
        self.procs = []
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
        env["XDG_RUNTIME_DIR"] = self.tmp
        self.weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--xwayland", f"--socket={self.socket}",
             "--idle-time=0", f"--log={self.logfile}"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT,
            start_new_session=True, preexec_fn=_die_with_driver)
        try:
            # weston names the X display it has opened for XWayland clients;
            # the X server itself starts on the first connection.
            number = wait_for(self._x_display, "weston to open its XWayland display",
                              START_DEADLINE)
        except BaseException:
            self.close()
            raise
        self.display = ":" + number
        log(f"weston on {self.socket}, XWayland on {self.display}")

    def _x_display(self):
        check(self.weston.poll() is None, f"weston ended (exit {self.weston.returncode}):\n"
              f"{self.weston_log()}")
        found = re.search(r"xserver listening on display :(\d+)", self.weston_log())
        ready = os.path.exists(os.path.join(self.tmp, self.socket))
        return found.group(1) if found and ready else None

    def weston_log(self):
        try:
            with open(self.logfile, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def env(self, extra=None):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_SESSION")) and k != "XAUTHORITY"}
        env.update({"XDG_RUNTIME_DIR": self.tmp, "WAYLAND_DISPLAY": self.socket,
                    "DISPLAY": self.display, "XDG_SESSION_TYPE": "wayland",
                    "SDL_AUDIODRIVER": "dummy", "WAYLAND_DEBUG": "client"})
        env.update(extra or {})
        return env

    def spawn(self, program, label, extra_env=None):
        logfile = os.path.join(self.tmp, f"{label}.log")
        with open(logfile, "wb") as out:
            proc = subprocess.Popen([program], cwd=os.path.dirname(program) or None,
                                    env=self.env(extra_env), stdout=out,
                                    stderr=subprocess.STDOUT, start_new_session=True,
                                    preexec_fn=_die_with_driver)
        proc.label = label
        proc.logfile = logfile
        self.procs.append(proc)
        return proc

    def output(self, proc):
        with open(proc.logfile, "rb") as f:
            return f.read().decode(errors="replace")

    def x_window_titles(self, proc):
        """The titles of the X windows a program has made on XWayland."""
        env = self.env()
        found = subprocess.run(["xdotool", "search", "--pid", str(proc.pid)], env=env,
                               capture_output=True, text=True, timeout=60).stdout.split()
        titles = []
        for wid in found:
            titles.append(subprocess.run(["xdotool", "getwindowname", wid], env=env,
                                         capture_output=True, text=True,
                                         timeout=60).stdout.strip())
        return titles

    def wayland_toplevel(self, proc, title):
        """Whether the program has made a Wayland toplevel with that title.
        libwayland 1.21 (Debian 12) logs the object as xdg_toplevel@15,
        1.23 (Debian 13) as xdg_toplevel#15."""
        pattern = r'xdg_toplevel[@#]\d+\.set_title\("' + re.escape(title) + r'"\)'
        return re.search(pattern, self.output(proc)) is not None

    def close(self):
        for proc in reversed(self.procs):
            end_process(proc)
        end_process(self.weston)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            log(f"--- weston's log ---\n{self.weston_log().strip()}\n--- end ---")
            for proc in self.procs:
                text = self.output(proc)
                lines = [line for line in text.splitlines()
                         if "set_title" in line or not line.startswith("[")]
                log(f"--- {proc.label} (titles and messages) ---\n" + "\n".join(lines[-40:]))
        self.close()


def case_desk_on_xwayland():
    """On a Wayland session with XWayland the desk is an X window; the screen
    program, and the desk when the user asks for Wayland, are Wayland
    toplevels with no X window."""
    with Weston() as session:
        desk = session.spawn(DESK, "horavel_desk")
        screen = session.spawn(SCREEN, "horavel_screen")
        chosen = session.spawn(DESK, "horavel_desk-wayland", {"QT_QPA_PLATFORM": "wayland"})

        def running(proc):
            check(proc.poll() is None, f"{proc.label} ended (exit {proc.returncode}):\n"
                  f"{session.output(proc)[-3000:]}")

        def desk_on_x():
            running(desk)
            return "horavel_desk" in session.x_window_titles(desk)
        wait_for(desk_on_x, "the desk's window on XWayland", START_DEADLINE)

        for proc, title in ((screen, "horavel_screen"), (chosen, "horavel_desk")):
            def on_wayland():
                running(proc)
                return session.wayland_toplevel(proc, title)
            wait_for(on_wayland, f"{proc.label}'s Wayland toplevel", START_DEADLINE)

        # By now each has had as long to start as the desk took to appear.
        check(not session.wayland_toplevel(desk, "horavel_desk"),
              "the desk also made a Wayland toplevel")
        for proc in (screen, chosen):
            check(session.x_window_titles(proc) == [],
                  f"{proc.label} made X windows: {session.x_window_titles(proc)}")
        for proc in (desk, screen, chosen):
            running(proc)
        log("desk on XWayland; screen and the desk asked for Wayland on Wayland")


CASES = {"desk_on_xwayland": case_desk_on_xwayland}

if __name__ == "__main__":
    signal_safe()
    raise SystemExit(run_cases(CASES))
