# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
"""The Windows installer under Wine, as users and deployment scripts meet it.

    python3 installer_e2e.py CASE SETUP_EXE STAGE_DIR

STAGE_DIR is the folder the installer was made from, so that the installed
files can be told to be this build's. Cases:

    install           a silent install for all users: files, shortcuts and an
                      uninstall entry with its size; the desk started from its
                      shortcut finds its sounds; the quiet uninstall command
                      returns once everything is gone
    upgrade_running   a silent install over an older copy whose desk is
                      running: the desk is closed and the new files are in
                      place
    upgrade_asks      the same, interactively: the installer asks for the desk
                      to be closed and writes nothing first; after Retry the
                      new files are in place, and its finish page starts the
                      new desk in its folder
    uninstall_running the quiet uninstall command while the desk runs: the
                      desk is closed and it returns with nothing left
    current_user      /CurrentUser: the user's own folder, registry and Start
                      menu, and an uninstall that leaves nothing
    reinstall         the quiet uninstall, then at once a silent install into
                      the same folder, as a deployment script does: the new
                      install is whole a moment later
    moved             a silent install into another folder than the earlier
                      install's: the earlier one is removed, one entry is left
    side_by_side      an install for all users and one for the user: each
                      uninstaller, run with no switch as an administrator,
                      removes its own copy and leaves the other whole; a
                      switch naming the other kind is refused with exit code 4
    admin_default     an administrator's plain /S where only a per-user copy
                      exists installs for all users, beside it
    keeps_sounds      an upgrade keeps a WAV\Ding.wav of the user's and updates
                      the shipped WAV\Sound.mp3 the user left alone
    downgrade         this installer over a newer install: silently refused
                      with exit code 3, done with /AllowDowngrade
    downgrade_asks    the same interactively: asked, No keeps the newer
                      install, Yes replaces it

Every uninstall that returns has left nothing in TEMP and no file for
Windows to delete at the next restart (PendingFileRenameOperations).

Wine runs every program as an administrator, so the per-user install is
chosen by its switch here; without administrator rights the installer takes
the same path by itself. Each case runs in a Wine prefix of its own
(HORAVEL_E2E_RUNNER names wine-run.sh). The newer install of the downgrade
and sound cases comes from an installer the case makes with HORAVEL_MAKENSIS
from packaging/windows/horavel.nsi: version 99.0.0.0, other sounds.
"""

import glob
import hashlib
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from horavel_e2e import (DEADLINE, RUNNER, START_DEADLINE, Session, check, log,
                         run_cases, signal_safe, wait_change, wait_for)

ARTIFACTS = os.environ.get("HORAVEL_E2E_ARTIFACTS")
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Horavel"
PENDING_KEY = r"HKLM\System\CurrentControlSet\Control\Session Manager"
PROGRAM_FILES = ["horavel_desk.exe", "horavel_screen.exe", "README.txt", "LICENSE.txt",
                 "WAV/Sound.mp3", "WAV/Ding.wav"]
INSTALLED = PROGRAM_FILES + ["uninstall.exe", "uninstall.ini"]
# The installer's exit codes (packaging/windows/horavel.nsi).
NEWER_INSTALLED = 3
OTHER_KIND = 4
SHORTCUTS = ["horavel_desk 桌面计时.lnk", "horavel_screen 全屏计时.lnk", "卸载 Horavel.lnk"]


class Layout:
    """Where an install of one kind puts things, in Windows and Unix terms."""

    def __init__(self, session, all_users):
        c = os.path.join(session.env["HORAVEL_WINE_SESSION"], "drive_c")
        self.hive = "HKLM" if all_users else "HKCU"
        self.other_hive = "HKCU" if all_users else "HKLM"
        if all_users:
            self.folder = os.path.join(c, "Program Files", "Horavel")
            self.windows_folder = r"C:\Program Files\Horavel"
            self.menu = os.path.join(c, "ProgramData", "Microsoft", "Windows", "Start Menu",
                                     "Programs", "Horavel")
            self.windows_menu = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Horavel"
        else:
            # The prefix's one user, whatever Wine named it.
            users = [u for u in glob.glob(os.path.join(c, "users", "*"))
                     if os.path.basename(u) != "Public" and not os.path.islink(u)]
            check(len(users) == 1, f"not one user in the prefix: {users}")
            name = os.path.basename(users[0])
            self.folder = os.path.join(users[0], "AppData", "Local", "Programs", "Horavel")
            self.windows_folder = rf"C:\users\{name}\AppData\Local\Programs\Horavel"
            self.menu = os.path.join(users[0], "AppData", "Roaming", "Microsoft", "Windows",
                                     "Start Menu", "Programs", "Horavel")
            self.windows_menu = (rf"C:\users\{name}\AppData\Roaming\Microsoft\Windows"
                                 r"\Start Menu\Programs\Horavel")


def wine(session, *args, timeout=120):
    return subprocess.run(RUNNER + list(args), env=session.env, cwd=session.tmp,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)


def reg_value(session, hive, name):
    """The value `name` of the uninstall entry in `hive`, or None."""
    done = wine(session, "reg", "query", rf"{hive}\{KEY}", "/v", name)
    if done.returncode != 0:
        return None
    for line in done.stdout.decode(errors="replace").splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[0] == name:
            return parts[2]
    return None


def has_entry(session, hive):
    return wine(session, "reg", "query", rf"{hive}\{KEY}").returncode == 0


def version_of(stage):
    """The version in the stage's name, horavel-VERSION-windows-x64."""
    return os.path.basename(os.path.normpath(stage)).split("-")[1]


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def desk_windows(session):
    """The viewable windows titled horavel_desk; a box carries the same title,
    and only the desk window is 202 x 120."""
    out = session.x(["xdotool", "search", "--onlyvisible", "--name", "^horavel_desk$"],
                    check_rc=False)
    infos = [session.window_info(w) for w in out.split()]
    return [dict(i, box=(i["w"], i["h"]) != (202, 120)) for i in infos if i and i["w"] > 50]


def desk_running(session):
    """Whether a horavel_desk.exe runs in this session's prefix, windows or
    not, as Linux sees Wine's processes (Wine 8's tasklist lists none)."""
    prefix = ("WINEPREFIX=" + session.env["HORAVEL_WINE_SESSION"]).encode()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read()
            with open(f"/proc/{pid}/environ", "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue  # gone, or not ours to read
        if b"horavel_desk.exe" in command.lower() and prefix in environ:
            return True
    return False


def start_desk(session, label, *command):
    """Starts the desk with `command` from a folder without sounds and returns
    its windows once it has settled; it stays running."""
    session.spawn(RUNNER + list(command), label, cwd=session.tmp)
    wait_for(lambda: desk_windows(session), "a window of the desk", START_DEADLINE)
    time.sleep(3.0)  # the window and any box about the sounds are up by then
    session.screenshot(label)
    return desk_windows(session)


def stop_desk(session):
    wine(session, "taskkill", "/f", "/im", "horavel_desk.exe")
    wait_for(lambda: not desk_windows(session), "the desk to end")


def install(session, setup, *switches):
    done = wine(session, setup, "/S", *switches)
    check(done.returncode == 0, f"setup /S {' '.join(switches)} ended with {done.returncode}: "
                                f"{done.stdout}")


def check_installed(session, layout, stage):
    check_copy(session, layout, stage)
    check(not has_entry(session, layout.other_hive),
          f"an uninstall entry in {layout.other_hive} as well")


def stale_files(layout, stage):
    """The program files in the folder that are not this build's, or not
    there at all (as while the installer replaces them)."""
    def installed(f):
        try:
            return digest(os.path.join(layout.folder, f))
        except OSError:
            return None
    return [f for f in PROGRAM_FILES if installed(f) != digest(os.path.join(stage, f))]


def check_copy(session, layout, stage):
    """This build's install of one kind is whole: files, shortcuts, entry."""
    missing = [f for f in INSTALLED if not os.path.isfile(os.path.join(layout.folder, f))]
    check(not missing, f"not installed in {layout.folder}: {missing}")
    stale = stale_files(layout, stage)
    check(not stale, f"not this build's files in {layout.folder}: {stale}")
    missing = [f for f in SHORTCUTS if not os.path.isfile(os.path.join(layout.menu, f))]
    check(not missing, f"no Start menu shortcut in {layout.menu}: {missing}")
    check(has_entry(session, layout.hive), f"no uninstall entry {layout.hive}\\{KEY}")
    location = reg_value(session, layout.hive, "InstallLocation")
    check(location == layout.windows_folder,
          f"{layout.hive}\\{KEY} names {location}, not {layout.windows_folder}")
    size = reg_value(session, layout.hive, "EstimatedSize")
    check(size is not None and int(size, 0) > 1000,
          f"EstimatedSize is {size}, not the install's size in KiB")
    check(reg_value(session, layout.hive, "URLInfoAbout") is None,
          "URLInfoAbout is written with no homepage set")


def quiet_uninstall(session, layout):
    """Runs the entry's QuietUninstallString as a deployment script does, from
    a batch file, and returns its exit code once it has returned."""
    command = reg_value(session, layout.hive, "QuietUninstallString")
    check(command, f"no QuietUninstallString in {layout.hive}\\{KEY}")
    script = os.path.join(session.env["HORAVEL_WINE_SESSION"], "drive_c", "uninstall.bat")
    with open(script, "w", newline="\r\n") as f:
        f.write(f"@{command}\nexit /b %errorlevel%\n")
    return wine(session, "cmd", "/c", r"C:\uninstall.bat", timeout=180).returncode


def check_nothing_left(session, layout):
    """What the quiet uninstall must have removed by the time it returns,
    then the folder: the running uninstaller's own file goes the moment it
    has ended."""
    left = [f for f in PROGRAM_FILES if os.path.exists(os.path.join(layout.folder, f))]
    check(not left, f"left in {layout.folder} when the uninstall returned: {left}")
    check(not os.path.exists(layout.menu), f"{layout.menu} is left after uninstalling")
    check(not has_entry(session, layout.hive), f"{layout.hive}\\{KEY} is left after uninstalling")
    wait_for(lambda: not os.path.exists(layout.folder),
             f"the uninstaller's own file and {layout.folder} to go")
    check_nothing_for_restart(session)


def temp_leftovers(session):
    """What is in TEMP of the uninstaller's: its clean-up copy, and the folder
    NSIS runs it from when it is started without _?= (~nsu*.tmp)."""
    c = os.path.join(session.env["HORAVEL_WINE_SESSION"], "drive_c")
    return [p for d in glob.glob(os.path.join(c, "users", "*", "AppData", "Local", "Temp")) +
            [os.path.join(c, "windows", "temp")]
            for p in glob.glob(os.path.join(d, "*"))
            if "horavel" in os.path.basename(p).lower() or os.path.basename(p).startswith("~nsu")]


def check_nothing_for_restart(session):
    """Nothing of the uninstaller's in TEMP once its clean-up has ended, and
    no file for Windows to delete or rename at the next restart, which
    deployment tools read as a restart pending."""
    wait_for(lambda: not temp_leftovers(session), "the uninstaller's copy in TEMP to go")
    done = wine(session, "reg", "query", PENDING_KEY, "/v", "PendingFileRenameOperations")
    check(done.returncode != 0,
          f"files wait for a restart: {done.stdout.decode(errors='replace').strip()}")


def uninstall_leaving_nothing(session, layout, what="the quiet uninstall"):
    rc = quiet_uninstall(session, layout)
    check(rc == 0, f"{what} ended with {rc}")
    check_nothing_left(session, layout)


def case_install(setup, stage):
    with Session(1280, 800, False, "installer-install", ARTIFACTS) as session:
        install(session, setup)
        layout = Layout(session, all_users=True)
        check_installed(session, layout, stage)
        log("installed for all users: the files, the shortcuts and the uninstall entry")

        # Started straight from a folder without WAV\, the desk says so in a
        # box: what the shortcut has to spare it.
        windows = start_desk(session, "desk-started-elsewhere",
                             r"C:\Program Files\Horavel\horavel_desk.exe")
        stop_desk(session)
        check(any(w["box"] for w in windows),
              f"started away from its sounds, the desk showed no box: {windows}")
        windows = start_desk(session, "desk-from-shortcut", "start",
                             layout.windows_menu + "\\" + SHORTCUTS[0])
        stop_desk(session)
        check([w["box"] for w in windows] == [False],
              f"started from its shortcut, the desk showed a box or no window: {windows}")
        log("from its shortcut the desk finds its sounds")

        uninstall_leaving_nothing(session, layout)
        log("the quiet uninstall returned with nothing left")


def case_upgrade_running(setup, stage):
    with Session(1280, 800, False, "installer-upgrade", ARTIFACTS) as session:
        install(session, setup)
        layout = Layout(session, all_users=True)
        # An older copy: the installed desk made different from this build's.
        with open(os.path.join(layout.folder, "horavel_desk.exe"), "ab") as f:
            f.write(b"an older build")
        check(digest(os.path.join(layout.folder, "horavel_desk.exe"))
              != digest(os.path.join(stage, "horavel_desk.exe")), "the older copy is this build")
        start_desk(session, "old-desk", "start", layout.windows_menu + "\\" + SHORTCUTS[0])
        # Silently, the installer closes the program itself (it keeps no
        # state) rather than failing; it must never succeed with the old file.
        done = wine(session, setup, "/S")
        check(done.returncode == 0,
              f"setup /S over the running desk ended with {done.returncode}: {done.stdout}")
        check(not desk_running(session), "setup /S returned with the old desk still running")
        check_installed(session, layout, stage)
        log("setup /S closed the running desk and put this build's files in place")
        uninstall_leaving_nothing(session, layout)


def installer_windows(session):
    """The installer's viewable windows: its own and any box it shows."""
    out = session.x(["xdotool", "search", "--onlyvisible", "--name", "^Horavel "],
                    check_rc=False)
    return [i for i in (session.window_info(w) for w in out.split()) if i and i["w"] > 50]


def rect_of(window):
    return (window["x"], window["y"], window["w"], window["h"])


def walk_to_install(session):
    """Takes the interactive installer from its licence page to the install:
    the licence (its default button accepts), the kind of install, the folder
    (its default button installs), each Return showing the next. Returns the
    installer's window."""
    main = wait_for(lambda: (installer_windows(session) or [None])[0],
                    "the installer's window", START_DEADLINE)
    time.sleep(2.0)  # the licence page drawn
    shot = session.screenshot()
    for page in ("the kind of install", "the folder", "the install"):
        session.key("Return")
        shot = wait_change(session, rect_of(main), shot.region(rect_of(main)),
                           f"the installer to show {page}", DEADLINE)
    return main


def case_upgrade_asks(setup, stage):
    with Session(1280, 800, False, "installer-asks", ARTIFACTS) as session:
        install(session, setup)
        layout = Layout(session, all_users=True)
        desk_file = os.path.join(layout.folder, "horavel_desk.exe")
        with open(desk_file, "ab") as f:
            f.write(b"an older build")
        old = digest(desk_file)
        start_desk(session, "old-desk", "start", layout.windows_menu + "\\" + SHORTCUTS[0])

        proc = session.spawn(RUNNER + [setup], "setup", cwd=session.tmp)
        main = walk_to_install(session)
        box = wait_for(lambda: [w for w in installer_windows(session) if w["h"] < main["h"] / 2],
                       "the installer's box about the running desk")[0]
        session.screenshot("asks")
        check(desk_running(session), "the desk ended while the installer asked")
        check(digest(desk_file) == old, "the installer changed files before the desk was closed")
        log(f"with the desk running, the installer asks first ({box['w']} x {box['h']} box)")

        # Closed by the user, then Retry (the box's default): the install goes on.
        stop_desk(session)
        session.key("Return")
        wait_for(lambda: digest(desk_file) != old, "the installer to go on after Retry")
        wait_for(lambda: not [w for w in installer_windows(session) if w["h"] < main["h"] / 2],
                 "the box to go")
        # The rest of the files follow the desk's; on a busy machine that
        # takes a few seconds.
        wait_for(lambda: not stale_files(layout, stage),
                 "the installer to put the rest of this build's files in place")
        check_installed(session, layout, stage)
        log("after Retry the installer put this build's files in place")

        # The finish page starts the desk (its box is ticked), from its
        # shortcut in the install folder, where its sounds are.
        session.key("Return")
        wait_for(lambda: proc.poll() is not None, "the installer to end")
        check(proc.returncode == 0, f"the installer ended with {proc.returncode}")
        wait_for(lambda: desk_windows(session), "the desk started by the finish page",
                 START_DEADLINE)
        time.sleep(3.0)
        windows = desk_windows(session)
        session.screenshot("started-by-finish-page")
        check([w["box"] for w in windows] == [False],
              f"started by the finish page, the desk showed a box or no window: {windows}")
        stop_desk(session)
        log("the finish page started the new desk, which found its sounds")


def case_uninstall_running(setup, stage):
    with Session(1280, 800, False, "installer-uninstall", ARTIFACTS) as session:
        install(session, setup)
        layout = Layout(session, all_users=True)
        check_installed(session, layout, stage)
        start_desk(session, "desk", "start", layout.windows_menu + "\\" + SHORTCUTS[0])
        uninstall_leaving_nothing(session, layout, "the quiet uninstall over the running desk")
        check(not desk_running(session), "the desk still runs after the uninstall")
        log("the quiet uninstall closed the desk and returned with nothing left")


def case_current_user(setup, stage):
    with Session(1280, 800, False, "installer-user", ARTIFACTS) as session:
        install(session, setup, "/CurrentUser")
        layout = Layout(session, all_users=False)
        check_installed(session, layout, stage)
        location = reg_value(session, "HKCU", "InstallLocation")
        check(location and location.lower().endswith(r"\appdata\local\programs\horavel"),
              f"InstallLocation is {location}, not the user's own programs folder")
        log(f"installed for the current user in {location}")
        windows = start_desk(session, "user-desk", "start",
                             layout.windows_menu + "\\" + SHORTCUTS[0])
        stop_desk(session)
        check([w["box"] for w in windows] == [False],
              f"started from the user's shortcut, the desk showed a box or no window: {windows}")
        uninstall_leaving_nothing(session, layout)
        log("the per-user install uninstalled with nothing left")


def case_reinstall(setup, stage):
    with Session(1280, 800, False, "installer-reinstall", ARTIFACTS) as session:
        install(session, setup)
        layout = Layout(session, all_users=True)
        check(quiet_uninstall(session, layout) == 0, "the quiet uninstall failed")
        install(session, setup)
        # What the old uninstaller's clean-up copy does is done by now.
        time.sleep(3.0)
        check_installed(session, layout, stage)
        log("an install straight after the quiet uninstall stays whole")
        uninstall_leaving_nothing(session, layout, "the second quiet uninstall")


def case_moved(setup, stage):
    with Session(1280, 800, False, "installer-moved", ARTIFACTS) as session:
        c = os.path.join(session.env["HORAVEL_WINE_SESSION"], "drive_c")
        # /D= is NSIS's folder switch: the last one, unquoted.
        install(session, setup, r"/D=C:\Horavel-old")
        old_folder = os.path.join(c, "Horavel-old")
        check(os.path.isfile(os.path.join(old_folder, "horavel_desk.exe")),
              f"/D= did not install into {old_folder}")
        install(session, setup, r"/D=C:\Horavel-new")
        layout = Layout(session, all_users=True)
        layout.folder = os.path.join(c, "Horavel-new")
        layout.windows_folder = r"C:\Horavel-new"
        check_installed(session, layout, stage)
        check(not os.path.exists(old_folder), f"the earlier install is left in {old_folder}")
        log("an install into another folder removed the earlier one; one entry is left")
        uninstall_leaving_nothing(session, layout)


def run_bat(session, line, timeout=180):
    """Runs one command line from a batch file, as a deployment script does,
    and returns its exit code."""
    script = os.path.join(session.env["HORAVEL_WINE_SESSION"], "drive_c", "deploy.bat")
    with open(script, "w", newline="\r\n") as f:
        f.write(f"@{line}\nexit /b %errorlevel%\n")
    log(f"deploy.bat: {line}")
    rc = wine(session, "cmd", "/c", r"C:\deploy.bat", timeout=timeout).returncode
    log(f"  exit code {rc}")
    return rc


def case_side_by_side(setup, stage):
    with Session(1280, 800, False, "installer-both", ARTIFACTS) as session:
        install(session, setup, "/AllUsers")
        install(session, setup, "/CurrentUser")
        machine, user = Layout(session, all_users=True), Layout(session, all_users=False)
        check_copy(session, machine, stage)
        check_copy(session, user, stage)
        log("both kinds installed side by side")

        # A switch naming the other kind is refused, and nothing changes.
        for layout, other in ((user, "/AllUsers"), (machine, "/CurrentUser")):
            rc = run_bat(session, rf'"{layout.windows_folder}\uninstall.exe" /S {other} '
                                  rf'_?={layout.windows_folder}')
            check(rc == OTHER_KIND, f"uninstall.exe {other} of the other kind ended with {rc}")
        check_copy(session, machine, stage)
        check_copy(session, user, stage)
        log("a switch naming the other kind is refused with exit code 4")

        # Each uninstaller with no switch, as an administrator: its own copy
        # goes, the other stays whole.
        for gone, kept, again in ((user, machine, "/CurrentUser"), (machine, user, None)):
            rc = run_bat(session, rf'"{gone.windows_folder}\uninstall.exe" /S')
            check(rc == 0, f"{gone.windows_folder}\\uninstall.exe /S ended with {rc}")
            wait_for(lambda: not os.path.exists(gone.folder), f"{gone.folder} to go")
            check(not os.path.exists(gone.menu), f"{gone.menu} is left after uninstalling")
            check(not has_entry(session, gone.hive), f"{gone.hive}\\{KEY} is left")
            # NSIS's own uninstaller, started without _?=, returns at once and
            # finishes in a copy of itself: give it time to do any harm.
            time.sleep(3.0)
            check_copy(session, kept, stage)
            check_nothing_for_restart(session)
            log(f"the uninstaller in {gone.windows_folder} removed its copy alone")
            if again:
                install(session, setup, again)
                check_copy(session, gone, stage)


def case_admin_default(setup, stage):
    with Session(1280, 800, False, "installer-admin", ARTIFACTS) as session:
        install(session, setup, "/CurrentUser")
        user = Layout(session, all_users=False)
        check_copy(session, user, stage)
        install(session, setup)
        machine = Layout(session, all_users=True)
        check_copy(session, machine, stage)
        check_copy(session, user, stage)
        log("an administrator's plain /S installed for all users, beside the user's copy")
        uninstall_leaving_nothing(session, machine)
        uninstall_leaving_nothing(session, user)


def make_newer_installer(session, stage):
    """An installer of version 99.0.0.0 from packaging/windows/horavel.nsi,
    whose sounds differ from this build's; returns it and its stage."""
    newer = os.path.join(session.tmp, "newer")
    shutil.copytree(stage, newer)
    for sound in ("WAV/Sound.mp3", "WAV/Ding.wav"):
        with open(os.path.join(newer, sound), "ab") as f:
            f.write(b"a later release's sound")
    setup = os.path.join(session.tmp, "horavel-99.0.0.0-setup-x64.exe")
    subprocess.run([os.environ["HORAVEL_MAKENSIS"], "-V2", "-INPUTCHARSET", "UTF8",
                    "-DVERSION=99.0.0.0", f"-DSTAGE={newer}",
                    "-DICON=" + os.path.join(SOURCE, "assets", "horavel.ico"),
                    "-DPUBLISHER=Horavel", f"-DOUTFILE={setup}",
                    os.path.join(SOURCE, "packaging", "windows", "horavel.nsi")],
                   check=True, stdout=subprocess.DEVNULL, timeout=300)
    return setup, newer


def case_keeps_sounds(setup, stage):
    with Session(1280, 800, False, "installer-sounds", ARTIFACTS) as session:
        install(session, setup)
        layout = Layout(session, all_users=True)
        ding = os.path.join(layout.folder, "WAV", "Ding.wav")
        own = open(os.path.join(stage, "WAV", "Sound.mp3"), "rb").read()[:20000]
        with open(ding, "wb") as f:
            f.write(own)

        install(session, setup)
        check(digest(ding) == hashlib.sha256(own).hexdigest(),
              "an upgrade of the same version put the shipped Ding.wav over the user's")
        sound = os.path.join(layout.folder, "WAV", "Sound.mp3")
        check(digest(sound) == digest(os.path.join(stage, "WAV", "Sound.mp3")),
              "Sound.mp3 is not the shipped one")

        newer_setup, newer_stage = make_newer_installer(session, stage)
        install(session, newer_setup)
        check(digest(ding) == hashlib.sha256(own).hexdigest(),
              "an upgrade to a later version put its Ding.wav over the user's")
        check(digest(sound) == digest(os.path.join(newer_stage, "WAV", "Sound.mp3")),
              "an upgrade left the old shipped Sound.mp3 the user never changed")
        log("upgrades kept the user's Ding.wav and updated the untouched Sound.mp3")
        uninstall_leaving_nothing(session, layout)


def install_newer(session, stage):
    """Installs version 99.0.0.0 for all users; returns where, and its stage."""
    newer_setup, newer_stage = make_newer_installer(session, stage)
    install(session, newer_setup)
    return Layout(session, all_users=True), newer_stage


def case_downgrade(setup, stage):
    with Session(1280, 800, False, "installer-downgrade", ARTIFACTS) as session:
        layout, newer_stage = install_newer(session, stage)
        sound = os.path.join(layout.folder, "WAV", "Sound.mp3")
        done = wine(session, setup, "/S")
        check(done.returncode == NEWER_INSTALLED,
              f"setup /S over a newer install ended with {done.returncode}")
        check(reg_value(session, "HKLM", "DisplayVersion") == "99.0.0.0",
              "setup /S over a newer install changed its entry")
        check(digest(sound) == digest(os.path.join(newer_stage, "WAV", "Sound.mp3")),
              "setup /S over a newer install changed its files")
        log("setup /S over a newer install: refused with exit code 3, nothing changed")

        install(session, setup, "/AllowDowngrade")
        shown = reg_value(session, "HKLM", "DisplayVersion")
        check(shown == version_of(stage), f"after /AllowDowngrade DisplayVersion is {shown}")
        stale = [f for f in ("horavel_desk.exe", "horavel_screen.exe", "README.txt")
                 if digest(os.path.join(layout.folder, f)) != digest(os.path.join(stage, f))]
        check(not stale, f"after /AllowDowngrade not this build's files: {stale}")
        log("setup /S /AllowDowngrade replaced the newer install")
        uninstall_leaving_nothing(session, layout)


def case_downgrade_asks(setup, stage):
    with Session(1280, 800, False, "installer-older-asks", ARTIFACTS) as session:
        install_newer(session, stage)
        for answer in ("No", "Yes"):
            proc = session.spawn(RUNNER + [setup], f"setup-{answer}", cwd=session.tmp)
            main = walk_to_install(session)
            wait_for(lambda: [w for w in installer_windows(session) if w["h"] < main["h"] / 2],
                     "the installer's question about the newer version")
            session.screenshot(f"asks-downgrade-{answer}")
            check(reg_value(session, "HKLM", "DisplayVersion") == "99.0.0.0",
                  "the installer changed the entry before it had an answer")
            # No is the default button; Yes is the one before it.
            session.key(*(["shift+Tab"] if answer == "Yes" else []), "Return")
            if answer == "No":
                wait_for(lambda: proc.poll() is not None, "the installer to end")
                check(proc.returncode == NEWER_INSTALLED,
                      f"answered No, the installer ended with {proc.returncode}")
                check(reg_value(session, "HKLM", "DisplayVersion") == "99.0.0.0",
                      "answered No, the installer changed the newer install")
                log("answered No: exit code 3, the newer install kept")
            else:
                wait_for(lambda: reg_value(session, "HKLM", "DisplayVersion") == version_of(stage),
                         "the installer to replace the newer install", START_DEADLINE)
                log("answered Yes: the older version installed")


CASES = {"install": case_install, "upgrade_running": case_upgrade_running,
         "upgrade_asks": case_upgrade_asks,
         "uninstall_running": case_uninstall_running, "current_user": case_current_user,
         "reinstall": case_reinstall, "moved": case_moved,
         "side_by_side": case_side_by_side, "admin_default": case_admin_default,
         "keeps_sounds": case_keeps_sounds, "downgrade": case_downgrade,
         "downgrade_asks": case_downgrade_asks}

if __name__ == "__main__":
    signal_safe()
    raise SystemExit(run_cases(CASES))
