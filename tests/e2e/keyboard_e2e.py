#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the real reader with the keyboard alone, as a user without a mouse does: from the start,
Tab to a chapter's name, Enter opens it, Ctrl+Page Down goes on to the next chapter, Esc comes
back to the table of contents with the focus on that chapter's name. Before any key the window is
exactly the stored picture; afterwards only the focused name is marked.

    keyboard_e2e.py NADRASIL ASSETS_DIR

Needs DISPLAY (exits 77, skipped, without one) and a window manager, as tests/e2e/with_desktop.sh
gives.
"""
import os
import shutil
import sys
import tempfile
import time

from book_facts import CHAPTER_TITLES, PAINTED_BUTTONS
import window_manager
import windows_e2e
from windows_e2e import (MAIN_CLIENT, check, crop_ppm, ended, gone, image_ppm, run, same_picture,
                         screenshot, start, summary, wait_for, window_by_title)

SKIP = 77


def key(*names):
    for name in names:
        run("xdotool", "key", "--delay", "60", name)
    time.sleep(0.3)


def chapter_window(pid, chapter):
    window = wait_for(lambda: window_by_title(pid, CHAPTER_TITLES[chapter]))
    check(window, f"chapter {chapter}: no window titled {CHAPTER_TITLES[chapter]!r} opened")
    if window:
        time.sleep(0.3)
    return window


def differing_pixels(shown, expected):
    """Client points where the screen differs from the picture by more than a JPEG decoder would."""
    width, _, a = shown
    b = expected[2]
    points = []
    for i in range(0, len(a), 3):
        if max(abs(a[i + k] - b[i + k]) for k in range(3)) > 24:
            points.append(((i // 3) % width, (i // 3) // width))
    return points


def check_marked_only(work, assets, chapter, what):
    """The window is the picture, but for a mark around the painted button of `chapter`."""
    shown = crop_ppm(work, screenshot(work, what), *MAIN_CLIENT, what)
    art = image_ppm(work, os.path.join(assets, "main_art.jpg"), *MAIN_CLIENT[2:], "art")
    x, y, width, height = PAINTED_BUTTONS[chapter]
    points = differing_pixels(shown, art)
    outside = [p for p in points if not (x <= p[0] < x + width and y <= p[1] < y + height)]
    check(len(points) > width, f"{what}: no focus mark around chapter {chapter}'s name")
    check(not outside, f"{what}: {len(outside)} pixels changed away from chapter {chapter}'s name, "
                       f"first {outside[:3]}")


def drive(nadrasil, assets, work):
    process, main_window = start(nadrasil)
    # The window manager gives the new window the keyboard; no pointer is used from here on.
    run("xdotool", "windowactivate", "--sync", str(main_window))
    time.sleep(0.3)
    shot = screenshot(work, "start")
    same_picture(crop_ppm(work, shot, *MAIN_CLIENT, "start_shown"),
                 image_ppm(work, os.path.join(assets, "main_art.jpg"), *MAIN_CLIENT[2:], "art"),
                 "before any key, the main window")

    # The first name has the focus from the start; twelve Tabs reach chapter 12.
    key(*["Tab"] * 12)
    check_marked_only(work, assets, 12, "tabbed")
    key("Return")
    twelve = chapter_window(process.pid, 12)
    if twelve:
        key("ctrl+Next")
        check(wait_for(lambda: gone(twelve)), "Ctrl+Page Down did not close chapter 12")
        thirteen = chapter_window(process.pid, 13)
        if thirteen:
            key("Escape")
            check(wait_for(lambda: gone(thirteen)), "Esc did not close chapter 13")
            time.sleep(0.3)
            check_marked_only(work, assets, 13, "back")
            # The focus is on chapter 13's name: Enter opens it again.
            key("Return")
            again = chapter_window(process.pid, 13)
            if again:
                key("Escape")
                check(wait_for(lambda: gone(again)), "Esc did not close chapter 13 again")

    # End goes to the exit word, Enter ends the program.
    key("End", "Return")
    status = ended(process)
    check(status == 0, f"End and Enter: the program ended with {status}")
    return summary()


def main():
    if not os.environ.get("DISPLAY"):
        print("no X display: skipped")
        return SKIP
    if not window_manager.require():
        return 1
    work = tempfile.mkdtemp(prefix="nadrasil-keyboard-")
    try:
        return drive(sys.argv[1], sys.argv[2], work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        for leftover in windows_e2e.started:
            if leftover.poll() is None:
                leftover.kill()


if __name__ == "__main__":
    sys.exit(main())
