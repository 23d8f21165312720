#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the reader's windows as a screen reader does: over the desktop's accessibility bus
(AT-SPI), not from the widgets. Every hotspot of the table of contents must be a button named by
what is painted under it and lying over it; a chapter window's controls must have Arabic names
and roles a screen reader can use, and its commentary must be readable; a verse played must be
announced once, by its number. A screen reader must be able to work the reader too: focus a
chapter's name and press it to open the chapter, press the recitation control and hear it on the
sound server while it says it plays, come back to the chapter's name; and, with no sound server,
hear the note that the recitation cannot play.

    accessibility_e2e.py NADRASIL ASSETS_DIR

Needs DISPLAY (exits 77, skipped, without one), at-spi2-core and python3-pyatspi. Runs itself in
a session bus of its own, starts the accessibility bus there and stops it at the end.
"""
import array
import os
import signal
import subprocess
import sys
import tempfile
import time

from book_facts import CHAPTER_TITLES, EXIT_WORD, PAINTED_BUTTONS, painted_centre
import window_manager
import windows_e2e
from windows_e2e import check, summary, wait_for

SKIP = 77
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
OWN_SESSION = "NADRASIL_ACCESSIBILITY_SESSION"

CANNOT_PLAY = "تعذّر تشغيل التلاوة"
BACK_BUTTON = "رجوع"
COMMENTARY = "الشرح"
VERSE_PICTURE = "أبيات المتن"
RECITATION = "تلاوة الأبيات"


def accessibility_bus_ready():
    # Asked without activating it: the bus daemon would otherwise start a launcher of its own.
    reply = subprocess.run(["dbus-send", "--session", "--print-reply",
                            "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                           capture_output=True, text=True).stdout
    return "boolean true" in reply


def descendants(node, depth=0):
    for child in node:
        if child is None or depth > 12:
            continue
        yield child
        yield from descendants(child, depth + 1)


def application(pyatspi, pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def top_level(app, role, name):
    for window in app:
        if window is not None and window.getRoleName() == role and window.name == name:
            return window
    return None


def screen_rect(pyatspi, node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x, extents.y, extents.width, extents.height


def check_main_window(pyatspi, app, client):
    window = wait_for(lambda: top_level(app, "frame", "Nadrasil"))
    if not check(window, "no frame named Nadrasil on the accessibility bus: " +
                 ", ".join(f"{w.getRoleName()} {w.name!r}" for w in app if w is not None)):
        return
    buttons = [n for n in descendants(window) if n.getRoleName() == "push button"]
    names = [b.name for b in buttons]
    check(sorted(names) == sorted(CHAPTER_TITLES + [EXIT_WORD]),
          f"main window buttons: {names}")
    # A screen reader's click lands on the painted button it announces.
    for index, name in enumerate(CHAPTER_TITLES + [EXIT_WORD]):
        for button in buttons:
            if button.name == name:
                x, y, width, height = screen_rect(pyatspi, button)
                where = (x - client[0], y - client[1], width, height)
                check(where == PAINTED_BUTTONS[index], f"button {name!r} at {where}")
    print(f"main window: {len(buttons)} buttons: {', '.join(repr(n) for n in names)}")


def commentary_of(assets, chapter):
    with open(os.path.join(assets, "commentary", f"{chapter:02}.txt"), "rb") as f:
        return f.read().decode("cp1256")


def verses_of(assets, chapter):
    """The chapter's verse lines from the verse table: (row, first half-line, second half-line)."""
    verses = []
    with open(os.path.join(assets, "verses.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip("\n"):
                continue
            fields = line.rstrip("\n").split("\t")
            if int(fields[0]) == chapter:
                verses.append((int(fields[1]), fields[4], fields[5]))
    return verses


class BusEvents:
    """Events of the accessibility bus of the given types, each handed to `handle` as it
    arrives; they arrive only while the bus is pumped, as wait_for does."""

    def __init__(self, pyatspi, handle, *types):
        from gi.repository import GLib
        self.context = GLib.MainContext.default()
        self.registry = pyatspi.Registry
        self.handle = handle
        self.types = types
        self.registry.registerEventListener(self._on, *types)

    def _on(self, event):
        try:
            self.handle(event)
        except Exception as error:  # an object gone before it was asked about
            print(f"{event.type}: {error}")

    def stop(self):
        self.registry.deregisterEventListener(self._on, *self.types)

    def pump(self):
        """Hands on the events that have arrived."""
        while self.context.pending():
            self.context.iteration(False)

    def wait_for(self, predicate, timeout=10.0):
        """windows_e2e.wait_for, pumping the bus meanwhile."""
        def pumped():
            self.pump()
            return predicate()
        return wait_for(pumped, timeout)


def check_verses_spoken(pyatspi, chapter, picture, recitation, assets):
    """The picture names every verse by its text, or by its number where it has none; a verse
    played is announced once, by its number, and the control's description stays as it was."""
    arabic_digits = str.maketrans("0123456789", "٠١٢٣٤٥٦٧٨٩")
    verses = verses_of(assets, chapter)
    for row, first, second in verses:
        named = first or second or f"البيت {str(row).translate(arabic_digits)}"
        check(named in picture.description,
              f"chapter {chapter}: verse {row} ({named!r}) not in the picture's description "
              f"{picture.description!r}")
    # What the reader tells unasked: each notification that appears, and each change of the
    # recitation control's description (which a screen reader may speak too).
    heard = []

    def told(event):
        if event.type.startswith("object:state-changed:showing"):
            if event.detail1 and event.source.getRoleName() == "notification":
                heard.append(("notification", event.source.name))
        elif event.source.name == RECITATION:
            heard.append(("description", event.source.description))
    events = BusEvents(pyatspi, told, "object:state-changed:showing",
                       "object:property-change:accessible-description")
    try:
        # From the back button, Tab twice reaches the recitation control; 2 plays the second verse.
        windows_e2e.run("xdotool", "key", "Tab", "Tab", "2")
        playing = lambda: recitation.getState().contains(pyatspi.STATE_CHECKED)
        check(events.wait_for(playing), f"chapter {chapter}: verse 2 did not play")
        check(events.wait_for(lambda: not playing(), 30), f"chapter {chapter}: verse 2 did not end")
        # The reader sent its announcements before it stopped playing: they are here by now.
        events.pump()
    finally:
        events.stop()
    print(f"chapter {chapter}: verse 2 played, announced: {heard}")
    check(heard == [("notification", "يُتلى البيت ٢")],
          f"chapter {chapter}: verse 2 was not announced once, by its number: {heard}")


def check_chapter_window(pyatspi, app, chapter, assets):
    title = CHAPTER_TITLES[chapter]
    window = wait_for(lambda: top_level(app, "dialog", title))
    if not check(window, f"chapter {chapter}: no dialog titled {title!r} on the accessibility bus"):
        return
    controls = {}
    for node in descendants(window):
        controls.setdefault((node.getRoleName(), node.name), node)
    print(f"chapter {chapter}: " + ", ".join(f"{role} {name!r}" for role, name in controls))

    back = controls.get(("push button", BACK_BUTTON))
    if check(back, f"chapter {chapter}: no push button {BACK_BUTTON!r}"):
        check(back.getState().contains(pyatspi.STATE_FOCUSED),
              f"chapter {chapter}: the back button is not announced as focused")
    picture = controls.get(("image", VERSE_PICTURE))
    check(picture, f"chapter {chapter}: no image {VERSE_PICTURE!r}")
    recitation = controls.get(("push button", RECITATION))
    if check(recitation, f"chapter {chapter}: no push button {RECITATION!r}"):
        check(recitation.getState().contains(pyatspi.STATE_FOCUSABLE),
              f"chapter {chapter}: the recitation control is not focusable")
        check("مرتين" in recitation.description and "الإدخال" in recitation.description,
              f"chapter {chapter}: the recitation control does not say how to play: "
              f"{recitation.description!r}")
    commentary = controls.get(("text", COMMENTARY))
    if check(commentary, f"chapter {chapter}: no text {COMMENTARY!r}"):
        state = commentary.getState()
        check(not state.contains(pyatspi.STATE_EDITABLE) and state.contains(pyatspi.STATE_FOCUSABLE),
              f"chapter {chapter}: the commentary is not a focusable, read-only text")
        text = commentary.queryText()
        shown = text.getText(0, text.characterCount)
        check(shown.replace("\u2029", "\n") == commentary_of(assets, chapter).replace("\r\n", "\n"),
              f"chapter {chapter}: the commentary reads {shown[:40]!r}...")
    if picture and recitation and len(verses_of(assets, chapter)) >= 2:
        check_verses_spoken(pyatspi, chapter, picture, recitation, assets)


def button_named(pyatspi, app, name):
    window = top_level(app, "frame", "Nadrasil")
    for node in descendants(window) if window else []:
        if node.getRoleName() == "push button" and node.name == name:
            return node
    return None


def press(node):
    """Does the node's press action; False when it has none."""
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    if "press" not in names:
        print(f"{node.name!r}: actions {names}")
        return False
    return action.doAction(names.index("press"))


def recitation_control(app, chapter):
    window = wait_for(lambda: top_level(app, "dialog", CHAPTER_TITLES[chapter]))
    for node in descendants(window) if window else []:
        if node.name == RECITATION:
            return node
    return None


def record_speaker(path):
    return subprocess.Popen(["parec", "--device=spk.monitor", "--format=s16le", "--rate=8000",
                             "--channels=1", "--latency-msec=10", "--raw", path])


def loudest_sample(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) // 2 * 2])
    return max((abs(s) for s in samples), default=0)


def check_pressing(pyatspi, app, chapter):
    """Focus a chapter's name and press it; press the recitation control and hear it; Esc."""
    title = CHAPTER_TITLES[chapter]
    for name in CHAPTER_TITLES + [EXIT_WORD]:
        node = button_named(pyatspi, app, name)
        check(node and node.getState().contains(pyatspi.STATE_FOCUSABLE),
              f"the button {name!r} is not focusable")
    button = button_named(pyatspi, app, title)
    if not check(button, f"no button {title!r}"):
        return
    button.queryComponent().grabFocus()
    check(wait_for(lambda: button.getState().contains(pyatspi.STATE_FOCUSED)),
          f"grabbing the focus did not focus {title!r}")
    check(press(button), f"the button {title!r} has no press action")
    control = wait_for(lambda: recitation_control(app, chapter))
    if not check(control, f"pressing {title!r} did not open its chapter"):
        return
    check(not control.getState().contains(pyatspi.STATE_CHECKED),
          "the recitation control says it plays before it was pressed")
    if not check(subprocess.run(["pactl", "list", "short", "sinks"], capture_output=True,
                                text=True).stdout.find("spk") >= 0,
                 "no sound server with the sink spk: run inside tests/e2e/with_desktop.sh"):
        return
    with tempfile.TemporaryDirectory() as work:
        recording = os.path.join(work, "speaker.raw")
        recorder = record_speaker(recording)
        time.sleep(0.5)
        check(press(control), "the recitation control has no press action")
        check(wait_for(lambda: control.getState().contains(pyatspi.STATE_CHECKED)),
              "the recitation control does not say that it plays")
        time.sleep(2)
        recorder.send_signal(signal.SIGINT)  # SIGTERM would lose what it holds
        recorder.wait()
        loudest = loudest_sample(recording)
        check(loudest > 1000, f"pressing the recitation control: nothing heard (peak {loudest})")
        print(f"recitation pressed over AT-SPI: heard, peak {loudest}")
    windows_e2e.run("xdotool", "key", "Escape")
    check(wait_for(lambda: top_level(app, "dialog", title) is None), "Esc did not close the chapter")
    check(wait_for(lambda: button.getState().contains(pyatspi.STATE_FOCUSED)),
          f"the focus is not back on {title!r}")


def check_no_sound_note(pyatspi, nadrasil, chapter):
    """With no sound server, pressing the control brings an alert with the note."""
    env = {**os.environ, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
           "PULSE_SERVER": "unix:/nonexistent/no-server-here"}
    env.pop("NO_AT_BRIDGE", None)
    process = subprocess.Popen([nadrasil], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    windows_e2e.started.append(process)
    app = wait_for(lambda: application(pyatspi, process.pid))
    if not check(app, "the reader without sound is not on the accessibility bus"):
        return
    button = wait_for(lambda: button_named(pyatspi, app, CHAPTER_TITLES[chapter]))
    if not (check(button, "no chapter button") and check(press(button), "no press action")):
        return
    control = wait_for(lambda: recitation_control(app, chapter))
    if not check(control, "the chapter did not open"):
        return
    notes = []

    def told(event):
        if event.detail1 and event.source.getRoleName() == "notification":
            notes.append(event.source.name)
    events = BusEvents(pyatspi, told, "object:state-changed:showing")
    press(control)

    def alert():
        window = top_level(app, "dialog", CHAPTER_TITLES[chapter])
        for node in descendants(window) if window else []:
            if node.getRoleName() == "alert" and node.name == CANNOT_PLAY and \
                    node.getState().contains(pyatspi.STATE_SHOWING):
                return node
        return None
    check(events.wait_for(alert), "no alert announcing that the recitation cannot play")
    events.pump()
    events.stop()
    check(notes == [CANNOT_PLAY], f"the note was not told once: {notes}")
    check(CANNOT_PLAY in (control.description or ""),
          f"the focused control does not tell the note: {control.description!r}")
    print("no sound: the note is told once, shown as an alert and on the control")
    process.kill()


def drive(nadrasil, assets):
    import pyatspi  # only once the accessibility bus is up

    env = {**os.environ, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
    env.pop("NO_AT_BRIDGE", None)
    process = subprocess.Popen([nadrasil], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    windows_e2e.started.append(process)
    main_window = wait_for(lambda: windows_e2e.window_by_title(process.pid, "Nadrasil"))
    if not check(main_window, "the main window did not show"):
        return 1
    time.sleep(0.5)
    client = windows_e2e.geometry(main_window)
    app = wait_for(lambda: application(pyatspi, process.pid))
    if not check(app, "the reader is not on the accessibility bus"):
        return 1
    print(f"application {app.name!r}")
    check_main_window(pyatspi, app, client)

    # Both arrangements: chapter 0 (the introduction) and an ordinary chapter.
    for chapter in (0, 3):
        window = windows_e2e.open_chapter(process.pid, client, painted_centre(chapter), chapter)
        if window:
            check_chapter_window(pyatspi, app, chapter, assets)
            windows_e2e.run("xdotool", "key", "Escape")
            check(wait_for(lambda: windows_e2e.gone(window)), f"Esc did not close chapter {chapter}")

    check_pressing(pyatspi, app, 5)

    windows_e2e.click(client, painted_centre(len(CHAPTER_TITLES)))
    check(windows_e2e.ended(process) == 0, "the exit word did not end the program")

    check_no_sound_note(pyatspi, nadrasil, 17)
    return summary()


def with_accessibility_bus(drive):
    """Runs drive() with an accessibility bus of its own: runs this script again in a session bus
    of its own, starts the accessibility bus there, and stops it and the programs started by
    windows_e2e.start at the end."""
    if not os.environ.get(OWN_SESSION):
        return subprocess.call(["dbus-run-session", "--", sys.executable, *sys.argv],
                               env={**os.environ, OWN_SESSION: "1"})
    launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], start_new_session=True,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not wait_for(accessibility_bus_ready):
            print("FAIL: the accessibility bus did not start")
            return 1
        return drive()
    finally:
        for leftover in windows_e2e.started:
            if leftover.poll() is None:
                leftover.kill()
        os.killpg(launcher.pid, signal.SIGTERM)
        launcher.wait()


def main():
    if not os.environ.get("DISPLAY"):
        print("no X display: skipped")
        return SKIP
    if not window_manager.require():
        return 1
    return with_accessibility_bus(lambda: drive(*sys.argv[1:3]))


if __name__ == "__main__":
    sys.exit(main())
