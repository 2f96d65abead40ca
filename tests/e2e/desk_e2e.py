# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
"""horavel_desk seen from outside: its small frameless on-top window, the
digits, counting from the keys and the context menu, the keyboard at hand
from the start, dragging, the banner at the end of a run, start-up without
its reminder sound, and its digits at several display scales.

    python3 desk_e2e.py CASE ARGS...   (see the CASES table at the end)

The program is named by HORAVEL_DESK (HORAVEL_SCREEN, when set, is used as a
second window that tries to cover the desk timer); screenshots go under
HORAVEL_E2E_ARTIFACTS.
"""

import os
import shutil
import tempfile
import time

from horavel_e2e import (DEADLINE, START_DEADLINE, Failure, Session, check, check_still,
                         is_dark, is_red_dominant, is_white, log, program_command,
                         quit_from_menu, run_cases, scaled, signal_safe, similarity,
                         wait_change, wait_counting, wait_for, wait_shot)
from tile_checks import check_digits_on_tiles

PROGRAM = os.environ.get("HORAVEL_DESK", "horavel_desk")
SCREEN_PROGRAM = os.environ.get("HORAVEL_SCREEN")
ARTIFACTS = os.environ.get("HORAVEL_E2E_ARTIFACTS")

TITLE = "horavel_desk"
SIZE = (202, 120)
# In the window's own pixels: the six digit boxes (hours, minutes, seconds),
# the banner, the spin buttons of minutes and seconds, the picture.
DIGITS = [(10, 51, 25, 25), (36, 51, 25, 25), (73, 51, 25, 25),
          (100, 51, 25, 25), (137, 51, 25, 25), (164, 51, 25, 25)]
SECONDS_UNITS = DIGITS[5]
BANNER = (41, 85, 125, 25)
MINUTES_SPIN = (104, 9, 16, 11)
SECONDS_SPIN = (161, 9, 16, 11)
HOURS_FIELD = (26, 9, 20, 11)
MINUTES_FIELD = (84, 9, 20, 11)
SECONDS_FIELD = (141, 9, 20, 11)
PICTURE = (0, 0, 200, 119)
# A point of the picture clear of the fields and digits, to press on.
PLAIN_SPOT = (100, 35)
# A digit: a click there gives the window the keyboard and moves nothing.
FOCUS_SPOT = (22, 63)


class Desk:
    """The running program and where its window is on the screen."""

    def __init__(self, session, cwd=None, extra_env=None, wait=True):
        self.session = session
        self.proc = session.spawn(program_command(PROGRAM), "horavel_desk",
                                  cwd=cwd or os.path.dirname(PROGRAM) or None,
                                  extra_env=extra_env)
        self.window = None
        if wait:
            self.wait_window()

    def is_main(self, w):
        return (w["title"] == TITLE and not w["override"] and
                not self.session.is_dialog(w["id"]))

    def wait_window(self):
        self.window = self.session.wait_window(self.proc, "the desk window", self.is_main)
        return self.window

    def wait_box(self, what):
        return self.session.wait_window(
            self.proc, what, lambda w: not w["override"] and self.session.is_dialog(w["id"]))

    def refresh(self):
        found = [w for w in self.session.windows_of(self.proc) if self.is_main(w)]
        check(len(found) == 1, f"expected one desk window, found {found}")
        self.window = found[0]
        return self.window

    def at(self, x, y):
        """A point of the window in screen pixels."""
        return self.window["x"] + x, self.window["y"] + y

    def rect(self, r, factor=1.0):
        x, y, w, h = scaled(r, factor)
        return self.window["x"] + x, self.window["y"] + y, w, h

    def glyphs(self, shot):
        """The white pixels of the six digit boxes, as masks."""
        return [shot.mask(self.rect(r), is_white) for r in DIGITS]

    def click(self, x, y, button=1):
        self.session.click(*self.at(x, y), button=button)

    def focus(self):
        self.click(*FOCUS_SPOT)

    def quit(self):
        quit_from_menu(self.session, self.proc, self.at(*PLAIN_SPOT))


def wait_digits_drawn(session, desk, factor=1.0):
    return wait_shot(session, lambda shot: all(
        shot.count(desk.rect(r, factor), is_white) >= 30 * factor * factor for r in DIGITS),
        "six white digits in the desk window")


def check_reads_zero(glyphs, zero, where):
    for number, glyph in enumerate(glyphs, 1):
        check(similarity(glyph, zero) > 0.85,
              f"{where}: digit {number} does not look like the 0 of the first digit "
              f"(similarity {similarity(glyph, zero):.2f})")


def case_window(wm):
    """202 x 120, centred, frameless, on top, showing 00 01 05."""
    openbox = wm == "openbox"
    with Session(1920, 1080, openbox, f"desk-window-{wm}", ARTIFACTS) as session:
        desk = Desk(session)
        w = desk.window
        check((w["w"], w["h"]) == SIZE, f"window is {w['w']}x{w['h']}, not 202x120")
        check((w["x"], w["y"]) == (859, 480), f"window is at {w['x']},{w['y']}, not 859,480")
        state = session.prop(w["id"], "_NET_WM_STATE")
        check("_NET_WM_STATE_ABOVE" in state, f"window does not ask to stay on top: {state}")
        session.check_titled(w["id"], TITLE)
        if openbox:
            extents = session.prop(w["id"], "_NET_FRAME_EXTENTS")
            check(extents.endswith("= 0, 0, 0, 0"), f"the window manager framed it: {extents}")

        shot = wait_digits_drawn(session, desk)
        session.screenshot("opened")
        glyphs = desk.glyphs(shot)
        zero = glyphs[0]
        # 00 01 05: the four zeros alike, the 1 and the 5 unlike them.
        for number in (2, 3, 5):
            check(similarity(glyphs[number - 1], zero) > 0.85,
                  f"digit {number} is not drawn like digit 1 (both should be 0)")
        for number in (4, 6):
            check(similarity(glyphs[number - 1], zero) < 0.6,
                  f"digit {number} is drawn like a 0")
        check(similarity(glyphs[3], glyphs[5]) < 0.6, "the 1 and the 5 look alike")
        check(shot.count(desk.rect(BANNER), is_red_dominant) < 50, "the banner shows at start")

        if openbox and SCREEN_PROGRAM:
            # A maximised window opened later and given the focus stays
            # below the desk timer.
            other = session.spawn(program_command(SCREEN_PROGRAM), "horavel_screen",
                                  cwd=os.path.dirname(SCREEN_PROGRAM))
            session.wait_window(other, "the screen program's window",
                                lambda win: win["title"] == "horavel_screen" and win["w"] == 1920)
            session.click(1500, 900)
            time.sleep(1.0)
            covered = session.screenshot("another-window-in-front")
            for number, (glyph, rect) in enumerate(zip(glyphs, DIGITS), 1):
                check(similarity(covered.mask(desk.rect(rect), is_white), glyph) > 0.85,
                      f"digit {number} of the desk timer is hidden by another window")
            # Away from the desk timer the other window shows.
            check(shot.region((300, 900, 50, 50)) != covered.region((300, 900, 50, 50)),
                  "the other window did not open")
            quit_from_menu(session, other, (1500, 900))
        desk.quit()


def case_commands(wm):
    """Ctrl+P counts, Ctrl+S stops; the context menu opens at the pointer and
    its items work by access letter and by click."""
    with Session(1920, 1080, wm == "openbox", f"desk-commands-{wm}", ARTIFACTS) as session:
        desk = Desk(session)
        shot = wait_digits_drawn(session, desk)
        seconds = desk.rect(SECONDS_UNITS)

        desk.focus()
        session.key("ctrl+p")
        wait_counting(session, seconds, shot.region(seconds), "counting after Ctrl+P")
        session.key("ctrl+s")
        time.sleep(1.0)
        check_still(session, seconds, "the digits still change after Ctrl+S")

        def open_menu():
            before = {w["id"] for w in session.windows_of(desk.proc)}
            pointer = desk.at(120, 100)
            session.click(*pointer, button=3)
            menu = session.wait_window(desk.proc, "the context menu",
                                       lambda w: w["override"] and w["id"] not in before)
            check(abs(menu["x"] - pointer[0]) <= 2 and abs(menu["y"] - pointer[1]) <= 2,
                  f"the menu opened at {menu['x']},{menu['y']}, not at the pointer {pointer}")
            check(menu["h"] > 100, f"the menu is too small for its items: {menu}")
            wait_for(lambda: session.screenshot().count(
                (menu["x"], menu["y"], menu["w"], menu["h"]), is_dark) > 100,
                "the menu's captions to be drawn")
            return menu

        def menu_closed(menu):
            wait_for(lambda: all(w["id"] != menu["id"] for w in session.windows_of(desk.proc)),
                     "the menu to close")

        # 开始计时(&P) by its letter.
        menu = open_menu()
        session.screenshot("menu")
        before = session.screenshot().region(seconds)
        session.key("p")
        menu_closed(menu)
        wait_counting(session, seconds, before, "counting after the menu's P")

        # 停止计时(&S) by its letter.
        menu = open_menu()
        session.key("s")
        menu_closed(menu)
        time.sleep(1.0)
        check_still(session, seconds, "the digits still change after the menu's S")

        # 开始计时 by a click on the first item.
        menu = open_menu()
        before = session.screenshot().region(seconds)
        session.click(menu["x"] + 40, menu["y"] + 12)
        menu_closed(menu)
        wait_counting(session, seconds, before, "counting after a click on the first item")

        desk.quit()


def case_keys_at_start(wm):
    """The window has the keyboard as soon as it opens: Ctrl+P counts with no
    click, the pointer away from the window."""
    with Session(1920, 1080, wm == "openbox", f"desk-keys-at-start-{wm}", ARTIFACTS) as session:
        desk = Desk(session)
        shot = wait_digits_drawn(session, desk)
        # Without a window manager, X would otherwise send the keys to the
        # window under the pointer.
        session.move(5, 5)
        seconds = desk.rect(SECONDS_UNITS)
        focused = session.focused_window()
        session.key("ctrl+p")
        try:
            wait_counting(session, seconds, shot.region(seconds), "counting after Ctrl+P")
        except Failure:
            raise Failure(f"Ctrl+P right after start-up did not count; the keyboard focus was "
                          f"on {focused}, the window is {desk.window['id']}") from None
        desk.quit()


def case_drag(wm):
    """A left drag on the picture moves the window by as much."""
    with Session(1920, 1080, wm == "openbox", f"desk-drag-{wm}", ARTIFACTS) as session:
        desk = Desk(session)
        wait_digits_drawn(session, desk)
        start = desk.window["x"], desk.window["y"]
        x, y = desk.at(*PLAIN_SPOT)
        session.move(x, y)
        session.x(["xdotool", "mousedown", "1"])
        # A window manager moves the window from where the program last saw
        # the pointer; on a busy machine that can already be past the press.
        # Nudging the pointer a pixel or two until the window follows keeps
        # what can be lost that small.
        nudges = [(x + 2, y + 1), (x + 3, y + 2)]

        def following():
            following.count += 1
            session.x(["xdotool", "mousemove", *map(str, nudges[following.count % 2])])
            return desk.refresh()["x"] != start[0]
        following.count = 0
        wait_for(following, "the window to start following the pointer", interval=0.2)
        for step in range(1, 11):
            session.x(["xdotool", "mousemove", str(x + 10 * step), str(y + 5 * step)])
            time.sleep(0.05)
        wait_for(lambda: session.pointer() == (x + 100, y + 50), "the pointer to arrive")
        time.sleep(0.3)
        session.x(["xdotool", "mouseup", "1"])

        def moved():
            w = desk.refresh()
            return (abs(w["x"] - start[0] - 100) <= 3 and abs(w["y"] - start[1] - 50) <= 3)
        try:
            wait_for(moved, "the window to follow the drag", 5)
        except Failure:
            raise Failure(f"window went from {start} to {desk.window['x']},{desk.window['y']} "
                          "on a drag by +100+50") from None
        wait_digits_drawn(session, desk)
        session.screenshot("dragged")
        desk.quit()


def case_banner(wm, length="2"):
    """A run of a few seconds (2 unless told), set with the spin buttons,
    ends in 00 00 00 and the red banner."""
    length = int(length)
    check(0 < length < 5, "the run is set by lowering the seconds from 5")
    with Session(1920, 1080, wm == "openbox", f"desk-banner-{wm}", ARTIFACTS) as session:
        desk = Desk(session)
        first = wait_digits_drawn(session, desk)
        zero = desk.glyphs(first)[0]
        banner = desk.rect(BANNER)
        spins = [desk.rect(r) for r in (MINUTES_SPIN, SECONDS_SPIN)]
        check(first.count(banner, is_red_dominant) < 50, "the banner shows before the run")

        desk.focus()
        session.key("ctrl+c")
        for spin in spins:
            wait_change(session, spin, first.region(spin), "a spin button to show", DEADLINE)
        session.screenshot("spin-buttons")
        # Minutes 1 -> 0, seconds 5 -> the run's length, on the lower arrows.
        for spin, clicks in ((MINUTES_SPIN, 1), (SECONDS_SPIN, 5 - length)):
            x, y, w, h = spin
            session.move(*desk.at(x + w // 2, y + h * 3 // 4))
            session.x(["xdotool", "click", "--repeat", str(clicks), "--delay", "150", "1"])

        # The fields now read 0, 0 and neither 0 nor 5.
        def text(shot, field):
            return shot.mask(desk.rect(field), is_dark)
        shot = session.screenshot("fields-set")
        hours = text(shot, HOURS_FIELD)
        check(similarity(text(shot, MINUTES_FIELD), hours) > 0.85,
              "the minutes field does not read 0 after one click on its lower arrow")
        seconds = text(shot, SECONDS_FIELD)
        check(similarity(seconds, hours) < 0.6 and
              similarity(seconds, text(first, SECONDS_FIELD)) < 0.6,
              f"the seconds field does not read {length} after {5 - length} clicks on its "
              "lower arrow")
        session.key("ctrl+p")
        started = time.monotonic()
        # Starting hides the spin buttons again.
        wait_for(lambda: all(session.screenshot().region(spin) == first.region(spin)
                             for spin in spins), "the spin buttons to hide on start")
        shot = wait_shot(session, lambda s: s.count(banner, is_red_dominant) >
                         banner[2] * banner[3] // 3, "the red banner", 5)
        log(f"banner {time.monotonic() - started:.1f} s after Ctrl+P")
        session.screenshot("banner")
        check(time.monotonic() - started > length - 0.5,
              f"the banner came before the {length}-second run ended")
        check_reads_zero(desk.glyphs(shot), zero, "after the run")
        check_still(session, desk.rect((10, 51, 180, 25)), "the digits change after the run",
                    1.5)
        desk.quit()


def case_missing_sound(wm):
    """Started where WAV/Sound.mp3 is missing, the program shows its error box
    before its window, and then 00 00 00."""
    openbox = wm == "openbox"
    with Session(1920, 1080, openbox, f"desk-nosound-{wm}", ARTIFACTS) as session:
        # The 0 of a normal start, to recognise the zeros by.
        normal = Desk(session)
        zero = normal.glyphs(wait_digits_drawn(session, normal))[0]
        normal.quit()

        folder = tempfile.mkdtemp(prefix="horavel-nowav-")
        try:
            desk = Desk(session, cwd=folder, wait=False)
            box = desk.wait_box("the error box")
            check(box["title"] == TITLE, f"the box is titled {box['title']!r}")
            check(not any(desk.is_main(w) for w in session.windows_of(desk.proc)),
                  "the main window is shown before the error box is closed")
            area = (box["x"], box["y"], box["w"], box["h"])
            shot = wait_shot(session, lambda s: s.count(area, is_dark) > 30,
                             "the error box's text")
            session.screenshot("error-box")
            # The box is a plain panel with text, not an empty window.
            check(shot.count(area, is_white) > box["w"] * box["h"] // 3,
                  "the error box has no plain background")
            session.key("Return")
            desk.wait_window()
            shot = wait_digits_drawn(session, desk)
            session.screenshot("after-error-box")
            check_reads_zero(desk.glyphs(shot), zero, "after start-up without the sound")
            # The window has the keyboard, with no click: Ctrl+P reaches Start,
            # which cannot open the sound and says so.
            session.move(5, 5)
            session.key("ctrl+p")
            box = desk.wait_box("the error box of Start, after Ctrl+P with no click")
            session.key("Return")
            wait_for(lambda: all(w["id"] != box["id"] for w in session.windows_of(desk.proc)),
                     "the box to close on Return")
            desk.quit()
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def case_scaling(factor, size):
    """At a display scale the window is scaled and centred and every digit
    is drawn whole, inside its tile."""
    f = float(factor)
    width, height = (int(v) for v in size.split("x"))
    with Session(width, height, False, f"desk-scale-{factor}-{size}", ARTIFACTS) as session:
        desk = Desk(session, extra_env={"QT_SCALE_FACTOR": factor})
        w = desk.window
        check(abs(w["w"] - SIZE[0] * f) <= 1 and abs(w["h"] - SIZE[1] * f) <= 1,
              f"window is {w['w']}x{w['h']} at scale {factor}")
        check(abs(w["x"] - (width - w["w"]) / 2) <= 2 and abs(w["y"] - (height - w["h"]) / 2) <= 2,
              f"window at {w['x']},{w['y']} is not centred on the {size} screen")
        wait_digits_drawn(session, desk, f)
        shot = session.screenshot("digits")
        check_digits_on_tiles(shot, [desk.rect(r, f) for r in DIGITS], f, desk.rect(PICTURE, f))
        desk.quit()


CASES = {"window": case_window, "commands": case_commands, "keys_at_start": case_keys_at_start,
         "drag": case_drag,
         "banner": case_banner, "missing_sound": case_missing_sound, "scaling": case_scaling}

if __name__ == "__main__":
    signal_safe()
    raise SystemExit(run_cases(CASES))
