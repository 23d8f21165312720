#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the real reader on a scaled screen (QT_SCALE_FACTOR 1.5 and 2), as on a high-density
display: both windows take the scaled size, the pictures are scaled smoothly rather than by
repeating pixels, and a click at the centre of each chapter's painted button, scaled, opens that
chapter.

    scaling_e2e.py NADRASIL ASSETS_DIR [--screenshots DIR]

Needs DISPLAY with a screen of at least 1400x1100 and a window manager; run it inside
tests/e2e/with_desktop.sh with NADRASIL_TEST_SCREEN=2400x1800x24 (it exits 77, skipped, without
a display). With --screenshots, saves main_window@2x.png and chapter_window@2x.png into DIR.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from book_facts import CHAPTER_TITLES, painted_centre
import window_manager
import windows_e2e
from windows_e2e import check, run, summary, wait_for

SKIP = 77
SCALES = (1.5, 2.0)
MAIN_CLIENT = (110, 68, 572, 447)
# The verse picture's place in the client area of chapter 13's window (standard arrangement).
VERSE_PICTURE = (16, 16, 554, 162)
CLIENT_SIZES = {8745: 583, 8760: 584, 6465: 431, 6480: 432}


def scaled(value, scale):
    return round(value * scale)


def near(actual, expected, what):
    return check(all(abs(a - e) <= 1 for a, e in zip(actual, expected)),
                 f"{what}: {actual}, not {expected}")


def mean_difference(work, first, second):
    """ImageMagick's mean absolute error between two pictures of one size, 0 to 1."""
    result = subprocess.run(["compare", "-metric", "MAE", first, second, os.path.join(work, "d.png")],
                            capture_output=True, text=True)
    return float(re.search(r"\(([\d.e-]+)\)", result.stderr).group(1))


def check_smooth(work, shot, area, picture, crop, scale, what):
    """The picture on the screen is nearer to a smooth enlargement than to one that repeats pixels."""
    x, y, width, height = area
    shown = os.path.join(work, "shown.png")
    run("/usr/bin/convert", shot, "-crop", f"{width}x{height}+{x}+{y}", "+repage", shown)
    smooth, blocky = os.path.join(work, "smooth.png"), os.path.join(work, "blocky.png")
    source = [picture, "-crop", f"{crop[0]}x{crop[1]}+0+0", "+repage"]
    run("/usr/bin/convert", *source, "-filter", "Triangle", "-resize", f"{width}x{height}!", smooth)
    run("/usr/bin/convert", *source, "-sample", f"{width}x{height}!", blocky)
    to_smooth, to_blocky = mean_difference(work, shown, smooth), mean_difference(work, shown, blocky)
    print(f"  {what}: {to_smooth:.4f} from a smooth enlargement, {to_blocky:.4f} from a blocky one")
    check(to_smooth < to_blocky, f"{what} at {scale}: scaled by repeating pixels")


def open_by_painted_button(pid, client, chapter, scale):
    windows_e2e.click(client, painted_centre(chapter, scale))
    window = wait_for(lambda: windows_e2e.window_by_title(pid, CHAPTER_TITLES[chapter]), 5)
    check(window, f"at {scale}: the painted button of chapter {chapter} opened no chapter window")
    return window


def close_chapter(window, chapter):
    run("xdotool", "key", "Escape")
    check(wait_for(lambda: windows_e2e.gone(window)), f"Esc did not close chapter {chapter}")


def drive_at(nadrasil, assets, scale, shots, work):
    print(f"QT_SCALE_FACTOR={scale}")
    os.environ["QT_SCALE_FACTOR"] = str(scale)
    process, main_window = windows_e2e.start(nadrasil)
    client = windows_e2e.geometry(main_window)
    near(client, tuple(scaled(v, scale) for v in MAIN_CLIENT), f"main window at {scale}")
    check_smooth(work, windows_e2e.screenshot(work, "main"),
                 (client[0], client[1], client[2] - 1, client[3] - 1),
                 os.path.join(assets, "main_art.jpg"), (572, 447), scale, "main art")
    if shots and scale == 2.0:
        windows_e2e.save_frame(work, main_window, os.path.join(shots, "main_window@2x.png"))

    for chapter in range(len(CHAPTER_TITLES)):
        window = open_by_painted_button(process.pid, client, chapter, scale)
        if not window:
            continue
        wait_for(lambda: len(windows_e2e.cardinals(window, "_NET_FRAME_EXTENTS")) == 4)
        size = windows_e2e.geometry(window)[2:]
        if chapter == 13:
            time.sleep(0.3)
            inner = windows_e2e.geometry(window)
            x, y, width, height = VERSE_PICTURE
            check_smooth(work, windows_e2e.screenshot(work, "chapter"),
                         (inner[0] + scaled(x, scale), inner[1] + scaled(y, scale),
                          scaled(width, scale) - 1, scaled(height, scale) - 1),
                         os.path.join(assets, "verse", "13.jpg"), (width, height), scale,
                         "verse picture")
            if shots and scale == 2.0:
                windows_e2e.save_frame(work, window, os.path.join(shots, "chapter_window@2x.png"))
        close_chapter(window, chapter)
        expected = (scaled(583, scale), scaled(431, scale))
        check(expected[0] - 1 <= size[0] <= scaled(584, scale) + 1 and
              expected[1] - 1 <= size[1] <= scaled(432, scale) + 1,
              f"chapter {chapter} at {scale}: client size {size}")

    windows_e2e.click(client, painted_centre(len(CHAPTER_TITLES), scale))
    check(windows_e2e.ended(process) == 0, f"at {scale}: the exit word did not end the program")


def main():
    if not os.environ.get("DISPLAY"):
        print("no X display: skipped")
        return SKIP
    nadrasil, assets = sys.argv[1], sys.argv[2]
    shots = sys.argv[sys.argv.index("--screenshots") + 1] if "--screenshots" in sys.argv else None
    if not window_manager.require():
        return 1
    if windows_e2e.screen_size() < (1400, 1100):
        print(f"FAIL: the screen {windows_e2e.screen_size()} is too small for a window at 2x")
        return 1
    work = tempfile.mkdtemp(prefix="nadrasil-scaling-")
    try:
        for scale in SCALES:
            drive_at(nadrasil, assets, scale, shots, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        for leftover in windows_e2e.started:
            if leftover.poll() is None:
                leftover.kill()
    return summary()


if __name__ == "__main__":
    sys.exit(main())
