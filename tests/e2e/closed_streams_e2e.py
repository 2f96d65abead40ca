# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
"""horavel_desk started with its standard error closed ("2>&-"), as some
launchers and service managers start programs. A library that writes a
warning to "stderr" must not write it into whatever the program opened next
(the X connection among them): the window comes up and answers.

    python3 closed_streams_e2e.py CASE

    damaged_reminder  a WAV/Sound.mp3 that libmpg123 complains about as the
                      program opens it at start-up, and again at Start
    no_sound_server   no sound server to play to: the program says so on
                      stderr at the first chime of a 0:00:07 run
"""

import os
import shutil
import tempfile

from desk_e2e import ARTIFACTS, BANNER, PROGRAM, SECONDS_UNITS, Desk, wait_digits_drawn
from desk_sound_e2e import set_run
from horavel_e2e import (DEADLINE, Session, is_red_dominant, log, program_command, run_cases,
                         signal_safe, wait_counting, wait_shot)

SOURCE_WAV = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets",
                          "WAV")


class DeskWithoutStderr(Desk):
    """The desk started through the shell with file descriptor 2 closed."""

    def __init__(self, session, cwd, extra_env=None):
        self.session = session
        command = ["sh", "-c", 'exec "$0" "$@" 2>&-'] + program_command(PROGRAM)
        self.proc = session.spawn(command, "horavel_desk", cwd=cwd, extra_env=extra_env)
        self.window = None
        self.wait_window()


def sound_folder(damaged):
    """A folder with WAV/ of the shipped sounds, the reminder made one that
    libmpg123 reports errors in: a false frame header every 417 bytes."""
    folder = tempfile.mkdtemp(prefix="horavel-closed-e2e-")
    shutil.copytree(SOURCE_WAV, os.path.join(folder, "WAV"))
    if damaged:
        path = os.path.join(folder, "WAV", "Sound.mp3")
        with open(path, "rb") as f:
            data = bytearray(f.read())
        for at in range(100, len(data), 417):
            data[at:at + 4] = b"\xff\xfb\x00\x00"
        with open(path, "wb") as f:
            f.write(data)
    return folder


def case_damaged_reminder():
    folder = sound_folder(damaged=True)
    try:
        with Session(1280, 800, False, "desk-closed-damaged", ARTIFACTS) as session:
            desk = DeskWithoutStderr(session, folder)
            shot = wait_digits_drawn(session, desk)
            session.screenshot("window")
            log("with stderr closed and a damaged reminder the window came up")
            desk.focus()
            session.key("ctrl+p")
            wait_counting(session, desk.rect(SECONDS_UNITS), shot.region(desk.rect(SECONDS_UNITS)),
                          "the count after Ctrl+P")
            log("and it counts after Ctrl+P")
            desk.quit()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def case_no_sound_server():
    folder = sound_folder(damaged=False)
    try:
        with Session(1280, 800, False, "desk-closed-noserver", ARTIFACTS) as session:
            # SDL's own choice of output, with nothing to reach: no server in
            # the session's runtime folder, and none may be started for it.
            del session.env["SDL_AUDIODRIVER"]
            for key in [k for k in session.env if k.startswith(("PULSE_", "PIPEWIRE_"))]:
                del session.env[key]
            conf = os.path.join(session.tmp, "client.conf")
            with open(conf, "w") as f:
                f.write("autospawn = no\n")
            session.env["PULSE_CLIENTCONFIG"] = conf
            desk = DeskWithoutStderr(session, folder)
            wait_digits_drawn(session, desk)
            set_run(session, desk, 7, 6)
            desk.focus()
            session.key("ctrl+p")
            banner = desk.rect(BANNER)
            wait_shot(session,
                      lambda s: s.count(banner, is_red_dominant) > banner[2] * banner[3] // 3,
                      "the banner at the end of the run, past the chimes", 7 + DEADLINE)
            session.screenshot("banner")
            log("with stderr closed and no sound server the run ended with its banner")
            desk.quit()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


CASES = {"damaged_reminder": case_damaged_reminder, "no_sound_server": case_no_sound_server}

if __name__ == "__main__":
    signal_safe()
    raise SystemExit(run_cases(CASES))
