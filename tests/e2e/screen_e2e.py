# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
"""horavel_screen seen from outside: it fills the screen, counts and stops on
its shortcuts, answers a bad field with the error box and shows its digits
whole on their tiles at any display scale.

    python3 screen_e2e.py CASE ARGS...   (see the CASES table at the end)

The program is named by HORAVEL_SCREEN and started from its own folder;
screenshots go under HORAVEL_E2E_ARTIFACTS.
"""

import os
import re
import time

from horavel_e2e import (RUNNER, Session, changed_pixels, check, check_still, is_dark,
                         is_white, log, program_command, program_output, quit_from_menu,
                         run_cases, scaled, signal_safe, wait_counting, wait_for,
                         wait_shot)
from tile_checks import check_digits_on_tiles

PROGRAM = os.environ.get("HORAVEL_SCREEN", "horavel_screen")
TITLE = "horavel_screen"
ARTIFACTS = os.environ.get("HORAVEL_E2E_ARTIFACTS")

# Where the window puts things, in its own (unscaled) pixels.
DIGITS = [(98, 296, 110, 152), (218, 296, 110, 152), (386, 296, 110, 152),
          (510, 296, 110, 152), (678, 296, 110, 152), (800, 296, 110, 152)]
SECONDS_UNITS = DIGITS[5]
MINUTES_FIELD = (474, 48, 63, 37)
# A point of the picture away from the fields and digits, for the menu.
PLAIN_SPOT = (600, 200)


def main_window(session):
    return lambda w: (w["title"] == TITLE and not w["override"] and
                      not session.is_dialog(w["id"]))


def start(session, extra_env=None):
    proc = session.spawn(program_command(PROGRAM), "horavel_screen", cwd=os.path.dirname(PROGRAM) or None,
                         extra_env=extra_env)
    window = session.wait_window(proc, "the main window", main_window(session))
    return proc, window


def wait_fills_screen(session, proc):
    """The main window covers the whole screen (it may be mapped first at
    its normal size and grow once it is on the screen)."""
    def probe():
        found = [w for w in session.windows_of(proc) if main_window(session)(w)]
        if len(found) == 1 and (found[0]["x"], found[0]["y"], found[0]["w"], found[0]["h"]) \
                == (0, 0, session.width, session.height):
            return found[0]
        return None
    try:
        return wait_for(probe, "the window to fill the screen")
    except AssertionError:
        found = [w for w in session.windows_of(proc) if main_window(session)(w)]
        raise AssertionError(f"window does not fill the {session.width}x{session.height} "
                             f"screen: {found}") from None


def wait_digits_drawn(session, factor=1.0):
    """Every digit box shows white glyph pixels."""
    return wait_shot(session, lambda shot: all(
        shot.count(scaled(r, factor), is_white) > 1500 * factor * factor for r in DIGITS),
        "six white digits on the screen")


def focus(session):
    # A click on the picture puts the keyboard into the window, as a user does.
    session.click(*PLAIN_SPOT)


def size_when_mapped(events, wid):
    """The size window wid had when it was first mapped, from the root
    window's structure events as xev prints them."""
    size = None
    for block in events.split("\n\n"):
        kind = block.strip().split(" ", 1)[0]
        if kind in ("CreateNotify", "ConfigureNotify"):
            m = re.search(r"window (0x[0-9a-f]+), \(-?\d+,-?\d+\), width (\d+), height (\d+)", block)
            if m and int(m.group(1), 16) == wid:
                size = (int(m.group(2)), int(m.group(3)))
        elif kind == "MapNotify":
            m = re.search(r"event 0x[0-9a-f]+, window (0x[0-9a-f]+)", block)
            if m and int(m.group(1), 16) == wid:
                return size
    return None


def case_window(size, wm):
    """Fills the screen; Ctrl+P counts, Ctrl+S stops; the menu's 退出 ends it."""
    width, height = (int(v) for v in size.split("x"))
    name = f"screen-window-{size}-{wm}"
    with Session(width, height, wm == "openbox", name, ARTIFACTS) as session:
        # The root window's structure events show the size the window is
        # mapped at.
        events = session.spawn(["xev", "-root", "-event", "substructure", "-event", "property"],
                               "root-events")
        # xev listens once a change it selected on the root window reaches it.
        def listening():
            session.x(["xprop", "-root", "-f", "_HORAVEL_XEV_PROBE", "8s",
                       "-set", "_HORAVEL_XEV_PROBE", "listening"])
            return "_HORAVEL_XEV_PROBE" in program_output(events)
        wait_for(listening, "xev to listen on the root window", interval=0.2)
        proc, _ = start(session)
        window = wait_fills_screen(session, proc)
        log(f"window {window}")
        if wm == "nowm":
            # With nobody to maximise it, the window is mapped at the size of
            # the screen: no smaller first frame.
            mapped = size_when_mapped(program_output(events), window["id"])
            check(mapped == (width, height),
                  f"the window was mapped at {mapped}, not at the screen's {width}x{height}")
        session.check_titled(window["id"], TITLE)
        shot = wait_digits_drawn(session)
        session.screenshot("opened")
        # Past the 1024 x 768 picture the window's own colour shows, evenly.
        if width > 1024:
            corner = shot.region((width - 200, height - 200, 100, 100))
            check(changed_pixels(corner, bytes(corner[:3]) * (len(corner) // 3), 30) == 0,
                  "the area right of and below the picture is not one plain colour")

        focus(session)
        session.key("ctrl+p")
        wait_counting(session, SECONDS_UNITS, shot.region(SECONDS_UNITS), "counting after Ctrl+P")
        session.screenshot("counting")
        session.key("ctrl+s")
        time.sleep(1.0)
        check_still(session, SECONDS_UNITS, "the seconds digit still changes after Ctrl+S")

        quit_from_menu(session, proc, PLAIN_SPOT)


def box_appears(session, proc, before, what):
    """A new top-level window of the program, titled with the program's
    title, drawn as a box (a plain background with dark text) over what the
    screen showed before."""
    box = session.wait_window(
        proc, what, lambda w: not w["override"] and w["w"] > 50 and session.is_dialog(w["id"]))
    check(box["title"] == TITLE, f"the box is titled {box['title']!r}")

    rect = (box["x"], box["y"], box["w"], box["h"])
    shot = wait_shot(session, lambda s: (
        changed_pixels(before.region(rect), s.region(rect)) > box["w"] * box["h"] // 3
        and s.count(rect, is_dark) > 30), f"{what} to be drawn")
    colours = {}
    for _, _, c in shot.pixels(*rect):
        colours[c] = colours.get(c, 0) + 1
    # Windows draws the text on white above a grey bar of buttons.
    plain = box["w"] * box["h"] // (3 if RUNNER else 2)
    check(max(colours.values()) > plain, f"{what} has no plain background: {box}")
    return box


def box_closes_on_return(session, proc, box):
    session.key("Return")
    wait_for(lambda: all(w["id"] != box["id"] for w in session.windows_of(proc)),
             "the box to close on Return")
    check(proc.poll() is None, "the program ended with the box")


def case_messages(wm):
    """A bad value in the minutes field answers Ctrl+P with the error box and
    leaves the count alone; Ctrl+C shows the contact box. Return closes both."""
    with Session(1024, 768, wm == "openbox", f"screen-messages-{wm}", ARTIFACTS) as session:
        proc, _ = start(session)
        wait_fills_screen(session, proc)
        before = wait_digits_drawn(session)

        x, y, w, h = MINUTES_FIELD
        session.click(x + w // 2, y + h // 2)
        session.key("ctrl+a")
        session.type("abc")
        session.key("ctrl+p")
        box = box_appears(session, proc, before, "the error box")
        session.screenshot("error-box")
        box_closes_on_return(session, proc, box)
        # Nothing started: the digits stay as they were.
        time.sleep(1.5)
        for rect in DIGITS:
            check(changed_pixels(before.region(rect), session.screenshot().region(rect)) < 20,
                  f"digit box {rect} changed although the value was refused")

        focus(session)
        before = session.screenshot()
        session.key("ctrl+c")
        box = box_appears(session, proc, before, "the contact box")
        session.screenshot("contact-box")
        box_closes_on_return(session, proc, box)

        quit_from_menu(session, proc, PLAIN_SPOT)


def ctrl_p_counts(session, window, before, when):
    """Ctrl+P, with no click first, starts the count; a failure says where the
    keyboard focus was."""
    focused = session.focused_window()
    session.key("ctrl+p")
    try:
        wait_counting(session, SECONDS_UNITS, before.region(SECONDS_UNITS),
                      "counting after Ctrl+P")
    except AssertionError:
        where = "nowhere" if focused is None else f"window {focused:#x}"
        raise AssertionError(
            f"Ctrl+P {when} did not start the count; the keyboard focus was on {where} "
            f"(the root window is {session.root_window():#x}), the program's window is "
            f"{window['id']:#x}") from None


def case_keys_after_box(wm):
    """Once a box is closed the window has the keyboard again: Ctrl+P right
    after closing the contact box starts the count, with no click between."""
    with Session(1024, 768, wm == "openbox", f"screen-keys-after-box-{wm}", ARTIFACTS) as session:
        proc, _ = start(session)
        window = wait_fills_screen(session, proc)
        before = wait_digits_drawn(session)
        focus(session)
        session.key("ctrl+c")
        box = box_appears(session, proc, before, "the contact box")
        box_closes_on_return(session, proc, box)
        ctrl_p_counts(session, window, before, "after the box closed")
        quit_from_menu(session, proc, PLAIN_SPOT)


def case_keys_at_start(wm):
    """The window has the keyboard as soon as it opens: Ctrl+P counts with no
    click."""
    with Session(1024, 768, wm == "openbox", f"screen-keys-at-start-{wm}", ARTIFACTS) as session:
        proc, _ = start(session)
        window = wait_fills_screen(session, proc)
        before = wait_digits_drawn(session)
        ctrl_p_counts(session, window, before, "right after start-up")
        quit_from_menu(session, proc, PLAIN_SPOT)


def check_edges_painted(shot):
    """The screen's last column and row are painted as the window paints the
    column and row beside them: at a fractional scale no whole number of
    logical pixels is the screen's size, and a window one pixel short, or
    painted one pixel short of its edge, leaves a line of the desktop or of
    nothing there."""
    w, h = shot.width, shot.height
    edges = [((w - 1, y), (w - 2, y)) for y in range(h)] + \
            [((x, h - 1), (x, h - 2)) for x in range(w)]
    unlike = [edge for edge, inside in edges
              if max(abs(a - b) for a, b in zip(shot.pixel(*edge), shot.pixel(*inside))) > 48]
    check(not unlike, f"{len(unlike)} pixels of the last column and row are not painted like "
                      f"their neighbours, first at {unlike[:3]}: "
                      f"{[shot.pixel(*p) for p in unlike[:3]]}")


def case_scaling(factor, size, wm="nowm"):
    """At a display scale the window still fills the screen to its last
    column and row, and every digit is drawn whole, inside its tile."""
    f = float(factor)
    width, height = (int(v) for v in size.split("x"))
    name = f"screen-scale-{factor}-{size}-{wm}"
    with Session(width, height, wm == "openbox", name, ARTIFACTS) as session:
        proc, _ = start(session, {"QT_SCALE_FACTOR": factor})
        wait_fills_screen(session, proc)
        wait_digits_drawn(session, f)
        shot = session.screenshot("digits")
        check_edges_painted(shot)
        picture = scaled((0, 0, 1024, 768), f)
        check_digits_on_tiles(shot, [scaled(r, f) for r in DIGITS], f, picture)
        quit_from_menu(session, proc, (round(PLAIN_SPOT[0] * f), round(PLAIN_SPOT[1] * f)))


def set_wine_dpi(session, dpi):
    """Sets the Windows display DPI in the session's own Wine prefix, before
    the program starts (wine-run.sh makes the prefix on first use)."""
    path = os.path.join(session.tmp, "dpi.reg")
    with open(path, "w", encoding="ascii") as out:
        out.write("REGEDIT4\n\n")
        for key in (r"HKEY_CURRENT_USER\Control Panel\Desktop",
                    r"HKEY_LOCAL_MACHINE\System\CurrentControlSet\Hardware Profiles\Current"
                    r"\Software\Fonts"):
            out.write(f"[{key}]\n\"LogPixels\"=dword:{dpi:08x}\n\n")
    reg = session.spawn(program_command("regedit") + ["/S", "Z:" + path.replace("/", "\\")],
                        "regedit")
    check(reg.wait(120) == 0, f"regedit ended with status {reg.returncode}")


def stroke_contrast(shot, rect):
    """How thin the top stroke of a 0 is against its side stroke: near 1 for
    a face of even strokes, well under it for a face with thick and thin
    strokes, as serif faces are."""
    glyph = shot.mask(rect, is_white)
    check(glyph, f"no digit drawn in {rect}")
    x0, x1 = min(p[0] for p in glyph), max(p[0] for p in glyph)
    y0, y1 = min(p[1] for p in glyph), max(p[1] for p in glyph)
    middle_x, middle_y = (x0 + x1) // 2, (y0 + y1) // 2

    def first_run(points):
        run = 0
        for p in points:
            if p in glyph:
                run += 1
            elif run:
                break
        return run

    top = first_run((middle_x, y) for y in range(y0, y1 + 1))
    side = first_run((x, middle_y) for x in range(x0, x1 + 1))
    check(top and side, f"the digit in {rect} is not a 0 ({top} by {side} strokes)")
    return top / side, (x1 - x0 + 1, y1 - y0 + 1), side


def digit_shape(dpi):
    """The look of the five 0s of 00:01:00 at a Windows DPI: their stroke
    contrast, size and side stroke, in pixels of the screen."""
    f = dpi / 96
    with Session(1920, 1080, True, f"screen-dpi-{dpi}", ARTIFACTS) as session:
        set_wine_dpi(session, dpi)
        proc, _ = start(session)
        wait_fills_screen(session, proc)
        wait_digits_drawn(session, f)
        shot = session.screenshot("digits")
        zeros = [stroke_contrast(shot, scaled(r, f)) for i, r in enumerate(DIGITS) if i != 3]
        quit_from_menu(session, proc, (round(PLAIN_SPOT[0] * f), round(PLAIN_SPOT[1] * f)))
    log(f"{dpi} dpi: contrast, size, side stroke of the 0s: {zeros}")
    return zeros


def case_dpi_face(dpi):
    """At a Windows DPI above 96 the digits are the bold sans face they are
    at 96, only larger: strokes as even, as wide for their size."""
    f = int(dpi) / 96
    plain = digit_shape(96)
    big = digit_shape(int(dpi))
    for (c1, (w1, h1), s1), (c2, (w2, h2), s2) in zip(plain, big):
        # A serif 0 has a top stroke about half as thick as its sides.
        check(c1 > 0.7 and c2 > 0.7,
              f"the 0s have thin top strokes (contrast {c1:.2f} at 96 dpi, {c2:.2f} at "
              f"{dpi}): not an even-stroked sans face")
        check(abs(c2 - c1) < 0.2, f"stroke contrast {c1:.2f} at 96 dpi, {c2:.2f} at {dpi}")
        check(abs(h2 - h1 * f) <= 0.08 * h1 * f and abs(w2 - w1 * f) <= 0.12 * w1 * f,
              f"a 0 is {w1}x{h1} at 96 dpi and {w2}x{h2} at {dpi}, not {f:g} times as large")
        check(abs(s2 - s1 * f) <= 0.2 * s1 * f,
              f"a 0's side stroke is {s1} px at 96 dpi and {s2} at {dpi}, not {f:g} times "
              f"as wide: not the same weight")


CASES = {"window": case_window, "messages": case_messages, "keys_after_box": case_keys_after_box,
         "keys_at_start": case_keys_at_start, "scaling": case_scaling,
         "dpi_face": case_dpi_face}

if __name__ == "__main__":
    signal_safe()
    raise SystemExit(run_cases(CASES))
