#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader says of the reader: Debian's Orca on the desktop's accessibility bus,
heard through its log, while the keyboard works the reader as a blind user would. Tab to a
chapter's name and Enter opens the chapter; Tab to the recitation square and Enter plays it; 2
plays the second verse; its menu follows the chapter along, then starts talqeen; Esc goes back.
Orca must say each of these once, in the reader's Arabic words, and must read out no verse's text
while the recitation plays (the verses are told by their numbers).

    screen_reader_e2e.py NADRASIL ASSETS_DIR

Needs DISPLAY and a window manager, as tests/e2e/with_desktop.sh gives, orca, at-spi2-core and
python3-pyatspi (exits 77, skipped, without a display or without orca). Runs in a session bus
of its own with an accessibility bus, and stops Orca and everything it started at the end.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from accessibility_e2e import (RECITATION, BusEvents, application, verses_of,
                               with_accessibility_bus)
from book_facts import CHAPTER_TITLES
from screen_reader import ScreenReader
import window_manager
import windows_e2e
from windows_e2e import check, summary, wait_for

SKIP = 77
CHAPTER = 3  # two verses
TITLE = CHAPTER_TITLES[CHAPTER].strip()
BACK_BUTTON = "رجوع"
HOW_TO_PLAY = "انقر مرتين أو اضغط مفتاح الإدخال للاستماع إلى التلاوة"
FOLLOW_ALONG = "متابعة"
TALQEEN = "تلقين"
# Slow enough for the reader to take each key from the accessibility bus on a busy machine.
KEY_DELAY_MS = "150"


def key(*names):
    windows_e2e.run("xdotool", "key", "--delay", KEY_DELAY_MS, *names)


class MenuFocus:
    """Which entry of an open menu has the focus, from the accessibility bus's focus events: a
    pop-up menu is not among the reader's windows there."""

    def __init__(self, pyatspi):
        self.entry = None
        self.events = BusEvents(pyatspi, self._focused, "object:state-changed:focused")

    def _focused(self, event):
        if event.detail1:
            source = event.source
            self.entry = source.name if source.getRoleName() == "menu item" else None

    def go_to(self, wanted):
        """Opens the recitation square's menu with Shift+F10 and goes down to `wanted`."""
        self.entry = None
        key("shift+F10", "Down")
        for _ in range(12):
            before = self.entry
            moved = lambda: self.entry is not None and self.entry != before
            if not self.events.wait_for(moved, 30):
                break
            if self.entry == wanted:
                return True
            key("Down")
        return check(False, f"no menu entry {wanted!r} reached with Shift+F10 and Down")

    def stop(self):
        self.events.stop()


class Steps:
    """What was done, and where in what Orca said each step begins."""

    def __init__(self, reader):
        self.reader = reader
        self.done = []

    def do(self, what, keys, *expected, alone=False):
        """Presses the keys and waits until Orca has said every expected phrase; `alone`, when
        it is to say nothing else until the next step."""
        start = self.reader.mark()
        if keys:
            key(*keys)
        for phrase in expected:
            check(self.reader.wait_for(lambda said: phrase in said, 60, since=start),
                  f"{what}: Orca did not say {phrase!r}; it said {self.reader.said(start)}")
        self.done.append((what, start, expected, alone))
        return start

    def check_each_said_once(self):
        ends = [step[1] for step in self.done[1:]] + [self.reader.mark()]
        for (what, start, expected, alone), end in zip(self.done, ends):
            said = self.reader.said(start)[: end - start]
            print(f"{what}: {said}")
            for phrase in expected:
                times = sum(phrase in utterance for utterance in said)
                check(times == 1, f"{what}: Orca said {phrase!r} {times} times: {said}")
            others = [u for u in said if not any(phrase in u for phrase in expected)]
            check(not alone or not others, f"{what}: Orca said more: {others}")


def drive(nadrasil, assets):
    import pyatspi  # only once the accessibility bus is up

    work = tempfile.mkdtemp(prefix="nadrasil-screen-reader-")
    reader = ScreenReader(work)
    try:
        if not check(reader.start(), f"Orca did not start: {reader.said()}"):
            return summary()
        env = {**os.environ, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        env.pop("NO_AT_BRIDGE", None)
        process = subprocess.Popen([nadrasil], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        windows_e2e.started.append(process)
        app = wait_for(lambda: application(pyatspi, process.pid), 30)
        # The first chapter's name has the focus from the start.
        if not (check(app, "the reader is not on the accessibility bus") and
                check(reader.wait_for(lambda said: CHAPTER_TITLES[0] in said, 60),
                      f"Orca did not say the first chapter's name: {reader.said()}")):
            return summary()

        steps = Steps(reader)
        steps.do("focusing a chapter's name", ["Tab"] * CHAPTER, f"{TITLE}  push button")
        steps.do("pressing it", ["Return"], f"{TITLE}  dialog", f"{BACK_BUTTON} push button")
        steps.do("focusing the recitation square", ["Tab", "Tab"], f"{RECITATION} push button",
                 HOW_TO_PLAY)
        recitation = steps.do("playing it", ["Return"], "يُتلى الآن", alone=True)
        steps.do("playing verse 2", ["2"], "يُتلى البيت ٢", alone=True)
        menu = MenuFocus(pyatspi)
        steps.do("going to the menu's entry", [])
        if menu.go_to(FOLLOW_ALONG):
            # Back from the menu on the square, Orca tells where the focus is again.
            steps.do("following along", ["Return"], "يُتلى البيت ١", "يُتلى البيت ٢")
        steps.do("going to the menu's entry", [])
        if menu.go_to(TALQEEN):
            steps.do("talqeen", ["Return"], "يُتلى البيت ١", "دورك: البيت ١")
        menu.stop()
        # Back on the chapter's name, which closes what went before.
        steps.do("closing the chapter", ["Escape"], f"{TITLE}  push button")
        steps.check_each_said_once()

        verse_texts = [half for _, *halves in verses_of(assets, CHAPTER) for half in halves if half]
        read_out = [said for said in reader.said(recitation)
                    if any(text in said for text in verse_texts)]
        check(not read_out, f"a verse's text was read out while the recitation played: {read_out}")
        return summary()
    finally:
        for leftover in windows_e2e.started:
            if leftover.poll() is None:
                leftover.kill()
        check(reader.stop(), "Orca, or something it started, is still running")
        shutil.rmtree(work, ignore_errors=True)


def main():
    if not os.environ.get("DISPLAY"):
        print("no X display: skipped")
        return SKIP
    if not shutil.which("orca"):
        print("no orca: skipped")
        return SKIP
    if not window_manager.require():
        return 1
    return with_accessibility_bus(lambda: drive(*sys.argv[1:3]))


if __name__ == "__main__":
    sys.exit(main())
