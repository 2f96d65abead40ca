# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
"""Both programs as a screen reader finds them, over AT-SPI.

Each test has its own X server, D-Bus session bus, accessibility bus and
AT-SPI registry, and reads the running program with pyatspi as Orca does: the
window named 剩余时间 with the time left as its description, the digits that
read as their slot and their digit, the spin buttons as spin buttons whose
actions and value step their fields, and the events a screen reader speaks
from. In horavel_desk a short run must end with the banner appearing as a
notification named 时间到, which is what Orca announces. The desk's time
fields read as read-only, and the digits come left to right in the tree. From
the keyboard alone, Shift+F10 and the Menu key open the program's own menu
(read from its showing event: Qt keeps popup menus out of the tree) wherever
the focus is, and Enter chooses its first item.

    /usr/bin/python3 a11y_e2e.py desk|screen|desk_menu|screen_menu|orca nowm|openbox

The orca case runs Orca itself and reads what it would speak from its log.

pyatspi is Debian's python3-pyatspi, so this runs with the system's Python.
"""

import os
import re
import time

from horavel_e2e import (DEADLINE, START_DEADLINE, Session, check, log, quit_from_menu,
                         run_cases, signal_safe, wait_for)

DESK = os.environ.get("HORAVEL_DESK", "horavel_desk")
SCREEN = os.environ.get("HORAVEL_SCREEN", "horavel_screen")
ARTIFACTS = os.environ.get("HORAVEL_E2E_ARTIFACTS")
SYSTEM_PYTHON = "/usr/bin/python3"

SLOTS = ["小时十位", "小时个位", "分钟十位", "分钟个位", "秒十位", "秒个位"]
EVENTS = ["object:state-changed:showing", "object:property-change:accessible-name",
          "object:property-change:accessible-value",
          "object:property-change:accessible-description", "object:text-changed"]


class AccessibilityBus:
    """A session bus, the accessibility bus launched beside it and the
    registry, on one Session's display. Programs the session starts afterwards
    find them, and so does pyatspi in this process."""

    def __init__(self, session):
        self.session = session
        env = session.env
        env["XDG_RUNTIME_DIR"] = session.tmp
        env.pop("AT_SPI_BUS_ADDRESS", None)
        socket = os.path.join(session.tmp, "bus")
        env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={socket}"
        session.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                       f"--address=unix:path={socket}"], "dbus-session")
        wait_for(lambda: os.path.exists(socket), "the session bus", START_DEADLINE)
        # The launcher puts the bus address on the root window (AT_SPI_BUS),
        # where both Qt and libatspi look for it.
        session.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                      "at-spi-bus-launcher")
        self.address = wait_for(self._published, "the accessibility bus", START_DEADLINE)
        # Started here rather than by bus activation, so that it ends with the test.
        session.spawn(["/usr/libexec/at-spi2-registryd"], "at-spi2-registryd")
        wait_for(self._registry_up, "the AT-SPI registry", START_DEADLINE)
        log(f"[{session.name}] accessibility bus {self.address}")

    def _published(self):
        out = self.session.x(["xprop", "-root", "AT_SPI_BUS"], check_rc=False)
        return out.split('"')[1] if out.count('"') >= 2 else None

    def _registry_up(self):
        out = self.session.x(["dbus-send", f"--bus={self.address}", "--print-reply",
                              "--dest=org.freedesktop.DBus", "/", "org.freedesktop.DBus.NameHasOwner",
                              "string:org.a11y.atspi.Registry"], check_rc=False)
        return "boolean true" in out

    def client(self):
        """pyatspi, connected to this session's buses."""
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[name] = self.session.env[name]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        import pyatspi  # noqa: E402 - reads the buses from the environment set above
        return Reader(pyatspi)


class Reader:
    """What a screen reader sees: the tree, and the events it has been sent."""

    def __init__(self, pyatspi):
        from gi.repository import GLib
        self.at = pyatspi
        self.context = GLib.MainContext.default()
        self.seen = []
        # Before the program starts: Qt sends only the events someone listens to.
        for kind in EVENTS:
            pyatspi.Registry.registerEventListener(self._on_event, kind)

    def _on_event(self, event):
        source = event.source
        try:
            role, name, path = source.getRole(), source.name, source.path
        except Exception:  # the object may be gone by now
            role, name, path = None, None, None
        self.seen.append({"type": event.type, "detail1": event.detail1, "role": role,
                          "name": name, "path": path, "at": time.monotonic(),
                          "source": source})

    def pump(self):
        while self.context.pending():
            self.context.iteration(False)

    def until(self, probe, what, timeout=DEADLINE):
        def pumped():
            self.pump()
            return probe()
        return wait_for(pumped, what, timeout, interval=0.02)

    def events(self, kind, source=None, detail1=None):
        return [e for e in self.seen if e["type"].startswith(kind) and
                (source is None or e["path"] == source.path) and
                (detail1 is None or e["detail1"] == detail1)]

    def window_of(self, proc, description):
        """The program's window, once it reads the time left."""
        def probe():
            check(proc.poll() is None, f"{proc.label} ended (exit {proc.returncode})")
            for app in self.at.Registry.getDesktop(0):
                if app is None or app.get_process_id() != proc.pid:
                    continue
                for window in app:
                    if window is not None and window.name == "剩余时间" and \
                            window.description == description:
                        return window
            return None
        window = self.until(probe, f"the window 剩余时间 described as {description}",
                            START_DEADLINE)
        log(f"window {window.name!r} ({window.getRoleName()}), description {window.description!r}")
        return window

    def showing(self, obj):
        return obj.getState().contains(self.at.STATE_SHOWING)


# --------------------------------------------------------------------------
# The pieces of a window


class Parts:
    def __init__(self, session, reader, proc, window):
        self.session = session
        self.reader = reader
        self.proc = proc
        at = reader.at
        children = [c for c in window if c is not None]
        self.window = window
        self.labels = [c for c in children if c.getRole() == at.ROLE_LABEL]
        self.spins = {c.name: c for c in children if c.getRole() == at.ROLE_SPIN_BUTTON}
        self.fields = {c.name: c for c in children if c.getRole() == at.ROLE_TEXT}
        self.notifications = [c for c in children if c.getRole() == at.ROLE_NOTIFICATION]

    def digits(self):
        """The six digit labels, hours first, by their slot names."""
        by_slot = {}
        for label in self.labels:
            slot = label.name.partition(" ")[0]
            if slot in SLOTS:
                by_slot[slot] = label
        check(sorted(by_slot) == sorted(SLOTS), f"digit labels: {[l.name for l in self.labels]}")
        return [by_slot[slot] for slot in SLOTS]

    def check_reading_order(self):
        """The digits come left to right among the window's children."""
        order = [label.name.partition(" ")[0] for label in self.labels
                 if label.name.partition(" ")[0] in SLOTS]
        check(order == SLOTS, f"the digits come in the order {order}")

    def check_read_only(self, name, read_only):
        """A field is read-only and not editable, or the other way round."""
        states = self.fields[name].getState()
        seen = (states.contains(self.reader.at.STATE_READ_ONLY),
                states.contains(self.reader.at.STATE_EDITABLE))
        check(seen == (read_only, not read_only),
              f"field {name}: read-only, editable are {seen}, not {(read_only, not read_only)}")

    def check_digits(self, time_left):
        shown = time_left.replace(":", "")
        names = [label.name for label in self.digits()]
        check(names == [f"{slot} {digit}" for slot, digit in zip(SLOTS, shown)],
              f"the digits read {names}, not {time_left}")

    def field_text(self, name):
        return self.fields[name].queryText().getText(0, -1)

    def check_spin(self, name, field, value, maximum):
        spin = self.spins.get(name)
        check(spin is not None, f"no spin button named {name}: {sorted(self.spins)}")
        number = spin.queryValue()
        seen = (number.currentValue, number.minimumValue, number.maximumValue,
                number.minimumIncrement)
        check(seen == (value, 0, maximum, 1),
              f"{name}: value, minimum, maximum, step are {seen}, "
              f"not {(value, 0, maximum, 1)}")
        actions = spin.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        check("Increase" in names and "Decrease" in names, f"{name} actions: {names}")
        check(self.field_text(field) == str(value),
              f"field {field} reads {self.field_text(field)!r}, its spin button {value}")
        return spin

    def step(self, name, field, action, expect):
        """Runs a spin button's action; its value, an event and its field follow."""
        spin = self.spins[name]
        actions = spin.queryAction()
        index = [actions.getName(i) for i in range(actions.nActions)].index(action)
        before = len(self.reader.events("object:property-change:accessible-value", spin))
        check(actions.doAction(index), f"{name}: {action} refused")
        self.reader.until(lambda: len(self.reader.events(
            "object:property-change:accessible-value", spin)) == before + 1,
            f"the value event of {name} after {action}")
        value = spin.queryValue().currentValue
        check(value == expect, f"{name} is {value} after {action}, not {expect}")
        check(self.field_text(field) == str(expect),
              f"{field} reads {self.field_text(field)!r} after {action}, not {expect}")

    def set_value(self, name, field, value):
        spin = self.spins[name]
        before = len(self.reader.events("object:property-change:accessible-value", spin))
        spin.queryValue().currentValue = value
        self.reader.until(lambda: len(self.reader.events(
            "object:property-change:accessible-value", spin)) == before + 1,
            f"the value event of {name} after setting it")
        check(self.field_text(field) == str(value),
              f"{field} reads {self.field_text(field)!r}, not {value}")

    def centre(self, obj):
        box = obj.queryComponent().getExtents(self.reader.at.DESKTOP_COORDS)
        return box.x + box.width // 2, box.y + box.height // 2

    def click_on(self, obj):
        """A click in the middle of an element puts the keyboard in its window."""
        self.session.click(*self.centre(obj))

    def quit(self):
        """Exit from the context menu: the program ends cleanly, with no
        sanitizer report after all it has been asked."""
        quit_from_menu(self.session, self.proc, self.centre(self.digits()[0]))


def extents(reader, obj):
    box = obj.queryComponent().getExtents(reader.at.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def menus_shown(reader, since):
    return [e for e in reader.seen[since:] if e["type"] == "object:state-changed:showing"
            and e["detail1"] == 1 and e["role"] == reader.at.ROLE_POPUP_MENU]


def item_names(reader, menu):
    return [item.name for item in menu
            if item is not None and item.getRole() == reader.at.ROLE_MENU_ITEM]


def open_menu(session, reader, key, items, at):
    """Presses key; exactly one menu shows, its items' names begin with
    items (the access letters and shortcuts follow), and its top-left corner
    is at the point at, unless that is None. Returns the menu."""
    since = len(reader.seen)
    session.key(key)
    reader.until(lambda: menus_shown(reader, since), f"a menu to show after {key}")
    time.sleep(0.3)  # a second menu, were one to follow, would show by now
    reader.pump()
    shown = menus_shown(reader, since)
    check(len(shown) == 1, f"{len(shown)} menus showed after {key}")
    menu = shown[0]["source"]
    names = reader.until(lambda: item_names(reader, menu), f"the items of the menu after {key}")
    x, y = extents(reader, menu)[:2]
    log(f"{key}: menu at {x},{y} with {names}")
    check(len(names) == len(items) and all(n.startswith(i) for n, i in zip(names, items)),
          f"the menu opened by {key} holds {names}, not {items}")
    if at is not None:
        check(abs(x - at[0]) <= 2 and abs(y - at[1]) <= 2,
              f"the menu opened by {key} stands at {x},{y}, not at {at}")
    return menu


def close_menu(session, reader, menu):
    """Escape closes the menu."""
    session.key("Escape")
    reader.until(lambda: not reader.showing(menu), "the menu to close")


def under(reader, obj):
    """The point just under an element's bottom-left corner."""
    x, y, _, height = extents(reader, obj)
    return x, y + height


def check_digit_events(reader, parts, changing):
    """Name changes came from the digits that changed, as many as they changed."""
    digits = parts.digits()
    for slot, label in zip(SLOTS, digits):
        count = len(reader.events("object:property-change:accessible-name", label))
        check(count == changing.get(slot, 0),
              f"{slot} announced {count} changes, not {changing.get(slot, 0)}")


def run_to_zero(session, reader, parts, started_from):
    """Ctrl+P on a 0:0:2 span: the window's description and the digits follow
    the count down to 00:00:00."""
    reader.seen.clear()
    session.key("ctrl+p")
    started = time.monotonic()
    reader.until(lambda: parts.window.description in ("00:00:02", "00:00:01", "00:00:00"),
                 "the count to start")
    reader.until(lambda: parts.window.description == "00:00:00", "the count to reach zero", 6)
    log(f"00:00:00 {time.monotonic() - started:.1f} s after Ctrl+P")
    check(len(reader.events("object:property-change:accessible-description", parts.window)) >= 3,
          "the window's description changes were not all announced")
    parts.check_digits("00:00:00")
    # From the span shown before the start to 00:00:02, then 01 and 00.
    changing = {}
    shown = [started_from.replace(":", ""), "000002", "000001", "000000"]
    for earlier, later in zip(shown, shown[1:]):
        for slot, a, b in zip(SLOTS, earlier, later):
            if a != b:
                changing[slot] = changing.get(slot, 0) + 1
    reader.pump()
    check_digit_events(reader, parts, changing)
    return started


# --------------------------------------------------------------------------
# The cases


def start_desk(session, reader):
    proc = session.spawn([DESK], "horavel_desk", cwd=os.path.dirname(DESK) or None,
                         extra_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    return Parts(session, reader, proc, reader.window_of(proc, "00:01:05"))


def set_desk_to_two_seconds(session, reader, parts):
    """Time setting (Ctrl+C) shows the spin buttons, and says so; then minutes
    1 -> 0 through the value, seconds 5 -> 6 -> 2 through the actions."""
    spins = [parts.spins[name] for name in ("调整小时", "调整分钟", "调整秒")]
    parts.click_on(parts.digits()[0])
    session.key("ctrl+c")
    reader.until(lambda: all(reader.events("object:state-changed:showing", s, 1)
                             for s in spins), "the spin buttons' showing events")
    check(all(reader.showing(s) for s in spins), "the spin buttons do not show")
    parts.set_value("调整分钟", "分钟", 0)
    parts.step("调整秒", "秒", "Increase", 6)
    for expect in (5, 4, 3, 2):
        parts.step("调整秒", "秒", "Decrease", expect)
    check(parts.field_text("小时") == "0", "the hours field changed")
    return spins


def case_desk(wm):
    """The desk timer: spin buttons set 0:0:2 through AT-SPI, and the run ends
    with the banner announced as a notification."""
    with Session(1920, 1080, wm == "openbox", f"a11y-desk-{wm}", ARTIFACTS) as session:
        reader = AccessibilityBus(session).client()
        parts = start_desk(session, reader)
        parts.check_digits("00:01:05")
        parts.check_reading_order()
        for field in ("小时", "分钟", "秒", "提醒时间（秒）"):
            parts.check_read_only(field, True)

        check(len(parts.notifications) == 1,
              f"expected one notification, found {[n.name for n in parts.notifications]}")
        banner = parts.notifications[0]
        check(banner.name == "时间到", f"the banner is named {banner.name!r}")
        check(not reader.showing(banner), "the banner shows before the run")

        spins = [parts.check_spin("调整小时", "小时", 0, 24),
                 parts.check_spin("调整分钟", "分钟", 1, 59),
                 parts.check_spin("调整秒", "秒", 5, 59)]
        parts.check_spin("调整提醒时间", "提醒时间（秒）", 60, 600)
        check(not any(reader.showing(s) for s in spins), "spin buttons show before Ctrl+C")
        set_desk_to_two_seconds(session, reader, parts)

        started = run_to_zero(session, reader, parts, "00:01:05")
        shown = reader.until(lambda: reader.events("object:state-changed:showing", banner, 1),
                             "the banner's showing event", 5)[0]
        log(f"banner announced {shown['at'] - started:.1f} s after Ctrl+P")
        check(shown["at"] - started > 1.5, "the banner came before the 2-second run ended")
        check(shown["role"] == reader.at.ROLE_NOTIFICATION and shown["name"] == "时间到",
              f"the showing event came from {shown}")
        check(reader.showing(banner), "the banner is not showing after the run")
        # Start hid the spin buttons again.
        check(all(reader.events("object:state-changed:showing", s, 0) for s in spins),
              "the spin buttons' hiding was not announced")
        parts.quit()


def start_orca(session):
    """Orca on this session's buses, its speech going to its debug log only.
    Started from its modules rather than /usr/bin/orca, which refuses to run
    beside another Orca of the same user anywhere on the machine."""
    prefs = os.path.join(session.tmp, "orca")
    os.makedirs(prefs)
    log_path = os.path.join(session.tmp, "orca-debug.out")
    # Speech on, with no speech server: Orca logs each utterance and says
    # nothing aloud (with speech off, Orca 48 passes over the notification).
    quiet = {"enableSpeech": True, "speechServerFactory": "", "speechFactoryModules": [],
             "enableBraille": False, "enableSound": False}
    code = "\n".join([
        "import sys",
        "from orca import debug",
        "debug.debugLevel = debug.LEVEL_ALL",
        "debug.eventDebugLevel = debug.LEVEL_OFF",
        f"debug.debugFile = open({log_path!r}, 'w', buffering=1)",
        "from orca import orca, settings_manager",
        # The settings manager's getter: getManager in Debian 12's Orca 43,
        # get_manager in Debian 13's Orca 48.
        "manager = getattr(settings_manager, 'get_manager', None) or settings_manager.getManager",
        f"manager().activate({prefs!r}, {quiet!r})",
        "sys.exit(orca.main())",
    ])
    proc = session.spawn([SYSTEM_PYTHON, "-c", code], "orca", extra_env={"HOME": session.tmp})

    # "SPEECH OUTPUT: '<text>'" and the voice after it.
    utterance = re.compile(r"SPEECH OUTPUT: '(.*?)'(?=[\s{]|$)")

    def said():
        check(proc.poll() is None, f"Orca ended (exit {proc.returncode})")
        try:
            with open(log_path, encoding="utf-8", errors="replace") as out:
                return [found.group(1) for found in map(utterance.search, out) if found]
        except FileNotFoundError:
            return []

    def started():
        check(proc.poll() is None, f"Orca ended (exit {proc.returncode})")
        if not os.path.exists(log_path):
            return False
        with open(log_path, encoding="utf-8", errors="replace") as out:
            # The line before Orca waits for events: Orca 43 says "Starting
            # ATSPI registry", Orca 48 "Starting Atspi main event loop".
            text = out.read()
            return any(f"ORCA: Starting {what}" in text
                       for what in ("ATSPI registry", "Atspi main event loop"))

    wait_for(started, "Orca to start", START_DEADLINE)
    return said


def case_orca(wm):
    """Orca itself says 时间到 when a short run of the desk timer ends."""
    with Session(1920, 1080, wm == "openbox", f"a11y-orca-{wm}", ARTIFACTS) as session:
        bus = AccessibilityBus(session)
        said = start_orca(session)
        reader = bus.client()
        parts = start_desk(session, reader)
        set_desk_to_two_seconds(session, reader, parts)
        before = len(said())
        session.key("ctrl+p")
        started = time.monotonic()
        wait_for(lambda: any("时间到" in s for s in said()[before:]), "Orca to say 时间到", 8)
        heard = time.monotonic() - started
        spoken = said()[before:]
        log(f"Orca said 时间到 {heard:.1f} s after Ctrl+P: {spoken}")
        check(heard > 1.5, "Orca said 时间到 before the 2-second run ended")
        # The role, then the name: one utterance in Orca 43, two in Orca 48.
        check("notification 时间到" in " ".join(spoken),
              f"Orca did not announce the notification: {spoken}")
        parts.quit()


def case_screen(wm):
    """The screen timer: its always-visible spin buttons set 0:0:2 and the
    digits count down."""
    with Session(1024, 768, wm == "openbox", f"a11y-screen-{wm}", ARTIFACTS) as session:
        reader = AccessibilityBus(session).client()
        proc = session.spawn([SCREEN], "horavel_screen", cwd=os.path.dirname(SCREEN) or None,
                             extra_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        parts = Parts(session, reader, proc, reader.window_of(proc, "00:01:00"))
        parts.check_digits("00:01:00")
        parts.check_reading_order()
        for field in ("小时", "分钟", "秒"):
            parts.check_read_only(field, False)
        check(not parts.notifications, "the screen timer has a notification")
        spins = [parts.check_spin("调整小时", "小时", 0, 24),
                 parts.check_spin("调整分钟", "分钟", 1, 59),
                 parts.check_spin("调整秒", "秒", 0, 59)]
        reader.until(lambda: all(reader.showing(s) for s in spins), "the spin buttons to show")

        parts.set_value("调整分钟", "分钟", 0)
        parts.step("调整秒", "秒", "Increase", 1)
        parts.step("调整秒", "秒", "Increase", 2)
        # The top of the range holds.
        parts.set_value("调整小时", "小时", 24)
        hours = spins[0].queryAction()
        hours.doAction([hours.getName(i) for i in range(hours.nActions)].index("Increase"))
        reader.pump()
        check(spins[0].queryValue().currentValue == 24 and parts.field_text("小时") == "24",
              "the hours went past 24")
        parts.set_value("调整小时", "小时", 0)

        parts.click_on(parts.digits()[0])
        run_to_zero(session, reader, parts, "00:01:00")
        parts.quit()


DESK_ITEMS = ["开始计时", "停止计时", "时间设置", "提醒设置", "帮助", "退出"]
SCREEN_ITEMS = ["开始计时", "停止计时", "定制", "退出"]


def case_desk_menu(wm):
    """Shift+F10 and the Menu key open the desk's own menu with the focus on
    the window (at its top-left corner) and in a time field (under it); Enter
    then starts the count."""
    with Session(1920, 1080, wm == "openbox", f"a11y-desk-menu-{wm}", ARTIFACTS) as session:
        reader = AccessibilityBus(session).client()
        parts = start_desk(session, reader)
        # The window itself has the focus until a field is clicked.
        parts.click_on(parts.digits()[0])
        corner = extents(reader, parts.window)[:2]
        for key in ("shift+F10", "Menu"):
            close_menu(session, reader, open_menu(session, reader, key, DESK_ITEMS, corner))

        seconds = parts.fields["秒"]
        parts.click_on(seconds)
        reader.until(lambda: seconds.getState().contains(reader.at.STATE_FOCUSED),
                     "the seconds field to take the focus")
        for key in ("shift+F10", "Menu"):
            close_menu(session, reader,
                       open_menu(session, reader, key, DESK_ITEMS, under(reader, seconds)))
            reader.until(lambda: seconds.getState().contains(reader.at.STATE_FOCUSED),
                         f"the focus back in the seconds field after {key}")
        check(parts.field_text("秒") == "5", "the keys changed the seconds field")

        open_menu(session, reader, "Menu", DESK_ITEMS, under(reader, seconds))
        session.key("Return")
        reader.until(lambda: parts.window.description == "00:01:04",
                     "the count to start after the Menu key and Enter")
        session.key("ctrl+s")
        parts.quit()


def case_screen_menu(wm):
    """On the screen timer a field always has the focus: Shift+F10 and the
    Menu key open the program's menu under it, in the seconds field and in
    the minutes field; the right button in a field opens the field's own
    editing menu; Enter on the keys' menu starts the count."""
    with Session(1024, 768, wm == "openbox", f"a11y-screen-menu-{wm}", ARTIFACTS) as session:
        reader = AccessibilityBus(session).client()
        proc = session.spawn([SCREEN], "horavel_screen", cwd=os.path.dirname(SCREEN) or None,
                             extra_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        parts = Parts(session, reader, proc, reader.window_of(proc, "00:01:00"))
        parts.click_on(parts.digits()[0])
        focused = lambda field: parts.fields[field].getState().contains(reader.at.STATE_FOCUSED)
        reader.until(lambda: focused("秒"), "the seconds field to have the focus")
        for key in ("shift+F10", "Menu"):
            close_menu(session, reader, open_menu(session, reader, key, SCREEN_ITEMS,
                                                  under(reader, parts.fields["秒"])))
            reader.until(lambda: focused("秒"), f"the focus back in the seconds field after {key}")

        session.key("Tab")
        reader.until(lambda: focused("分钟"), "Tab to move the focus to the minutes field")
        for key in ("shift+F10", "Menu"):
            close_menu(session, reader, open_menu(session, reader, key, SCREEN_ITEMS,
                                                  under(reader, parts.fields["分钟"])))
        check(parts.field_text("分钟") == "1" and parts.field_text("秒") == "0",
              "the keys changed a field")

        # The right button in a field still opens the field's own menu.
        since = len(reader.seen)
        x, y = parts.centre(parts.fields["秒"])
        session.click(x, y, button=3)
        reader.until(lambda: menus_shown(reader, since), "the field's own menu")
        menu = menus_shown(reader, since)[0]["source"]
        names = reader.until(lambda: item_names(reader, menu), "the items of the field's menu")
        log(f"right button in the seconds field: {names}")
        check(not any(n.startswith(i) for n in names for i in SCREEN_ITEMS),
              f"the right button in a field opened the program's menu: {names}")
        close_menu(session, reader, menu)

        open_menu(session, reader, "Menu", SCREEN_ITEMS, None)
        session.key("Return")
        reader.until(lambda: parts.window.description == "00:00:59",
                     "the count to start after the Menu key and Enter")
        session.key("ctrl+s")
        parts.quit()


CASES = {"desk": case_desk, "screen": case_screen, "orca": case_orca,
         "desk_menu": case_desk_menu, "screen_menu": case_screen_menu}

if __name__ == "__main__":
    signal_safe()
    raise SystemExit(run_cases(CASES))
