"""The Windows installer under Wine, as a user meets it: a silent install
into Program Files with Start menu shortcuts and an uninstall entry, the desk
started from its shortcut with the sounds found, and a silent uninstall that
leaves nothing behind.

    python3 installer_e2e.py install SETUP_EXE

Runs in a Wine prefix of its own (HORAVEL_E2E_RUNNER names wine-run.sh).
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from horavel_e2e import (DEADLINE, RUNNER, START_DEADLINE, Session, check, log,
                         run_cases, signal_safe, wait_for)

ARTIFACTS = os.environ.get("HORAVEL_E2E_ARTIFACTS")
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Horavel"
INSTALLED = ["horavel_desk.exe", "horavel_screen.exe", "README.txt", "LICENSE.txt",
             "uninstall.exe", "WAV/Sound.mp3", "WAV/Ding.wav"]
SHORTCUTS = ["horavel_desk 桌面计时.lnk", "horavel_screen 全屏计时.lnk", "卸载 Horavel.lnk"]
START_MENU = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Horavel"


def wine(session, *args, timeout=120):
    return subprocess.run(RUNNER + list(args), env=session.env, cwd=session.tmp,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)


def drive_c(session, *parts):
    return os.path.join(session.env["HORAVEL_WINE_SESSION"], "drive_c", *parts)


def has_uninstall_entry(session):
    return wine(session, "reg", "query", UNINSTALL_KEY).returncode == 0


def desk_windows(session):
    """The viewable windows titled horavel_desk; a box carries the same title,
    and only the desk window is 202 x 120."""
    out = session.x(["xdotool", "search", "--onlyvisible", "--name", "^horavel_desk$"],
                    check_rc=False)
    infos = [session.window_info(w) for w in out.split()]
    return [dict(i, box=(i["w"], i["h"]) != (202, 120)) for i in infos if i and i["w"] > 50]


def start_and_look(session, label, *command):
    """Starts the desk with `command` from a folder without sounds and returns
    its windows once it has settled."""
    session.spawn(RUNNER + list(command), label, cwd=session.tmp)
    wait_for(lambda: desk_windows(session), "a window of the desk", START_DEADLINE)
    time.sleep(3.0)  # the window and any box about the sounds are up by then
    session.screenshot(label)
    found = desk_windows(session)
    wine(session, "taskkill", "/f", "/im", "horavel_desk.exe")
    wait_for(lambda: not desk_windows(session), "the desk to end")
    return found


def case_install(setup):
    check(os.path.isfile(setup), f"{setup} is missing: build the horavel_windows_dist target")
    with Session(1280, 800, False, "installer", ARTIFACTS) as session:
        done = wine(session, setup, "/S")
        check(done.returncode == 0, f"setup /S ended with {done.returncode}: {done.stdout}")
        folder = drive_c(session, "Program Files", "Horavel")
        missing = [f for f in INSTALLED if not os.path.isfile(os.path.join(folder, f))]
        check(not missing, f"not installed in {folder}: {missing}")
        menu = drive_c(session, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                       "Horavel")
        missing = [f for f in SHORTCUTS if not os.path.isfile(os.path.join(menu, f))]
        check(not missing, f"no Start menu shortcut for all users: {missing}")
        check(has_uninstall_entry(session), f"no uninstall entry {UNINSTALL_KEY}")
        log("installed: the files, the shortcuts and the uninstall entry")

        # Started straight from a folder without WAV\, the desk says so in a
        # box: what the shortcut has to spare it.
        windows = start_and_look(session, "desk-started-elsewhere",
                                 r"C:\Program Files\Horavel\horavel_desk.exe")
        check(any(w["box"] for w in windows),
              f"started away from its sounds, the desk showed no box: {windows}")
        windows = start_and_look(session, "desk-from-shortcut", "start",
                                 START_MENU + "\\" + SHORTCUTS[0])
        check([w["box"] for w in windows] == [False],
              f"started from its shortcut, the desk showed a box or no window: {windows}")
        log("from its shortcut the desk finds its sounds")

        # The uninstaller copies itself away and returns at once.
        done = wine(session, os.path.join(folder, "uninstall.exe"), "/S")
        check(done.returncode == 0, f"uninstall /S ended with {done.returncode}: {done.stdout}")
        wait_for(lambda: not os.path.exists(folder) and not os.path.exists(menu),
                 "the uninstaller to remove the folder and the shortcuts", DEADLINE * 3)
        check(not has_uninstall_entry(session), f"{UNINSTALL_KEY} is left after uninstalling")
        log("uninstalled: nothing is left")


CASES = {"install": case_install}

if __name__ == "__main__":
    signal_safe()
    raise SystemExit(run_cases(CASES))
