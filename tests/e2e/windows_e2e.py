#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the real reader on an X display as a user would: looks at its windows with xwininfo,
xprop and screenshots, and works it with xdotool.

    windows_e2e.py NADRASIL ASSETS_DIR [--screenshots DIR]

Needs DISPLAY (exits 77, skipped, without one) and a window manager, as tests/e2e/with_desktop.sh
gives. With --screenshots, also saves main_window.png and chapter_window.png into DIR.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
MAIN_CLIENT = (110, 68, 572, 447)
# Client points of some hotspots (pixels), and the chapter windows they open.
HOTSPOT_CHAPTER_0 = (476, 32)
HOTSPOT_CHAPTER_3 = (476, 173)  # 2600 twips down: the lower part of the 615-twip hotspot
HOTSPOT_CHAPTER_13 = (92, 156)
EXIT_WORD = (288, 420)
BACK_BUTTON = (292, 412)  # centre of cmdCancel in a chapter window's client area
IMAGE1 = {0: (16, 216), 3: (16, 16)}  # where the verse picture lies in the client area
TITLES = {0: "المقدمة", 3: "حكم الساكن قبل الهمز ", 13: "حكم عوجاً قيماً "}
CLIENT_SIZES = {0: (584, 432), 3: (584, 431), 13: (584, 432)}
MWM_FUNC_RESIZE, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 0x2, 0x8, 0x10, 0x20

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checklist  # noqa: E402
from checklist import check  # noqa: E402
import window_manager  # noqa: E402


def summary():
    """The outcome; failures that a vanished window manager explains say so first."""
    if checklist.failures:
        window_manager.require()
    return checklist.summary()


def run(*args, check_status=True):
    result = subprocess.run(args, capture_output=True, text=True)
    if check_status and result.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: {result.stderr.strip()}")
    return result.stdout


def wait_for(predicate, timeout=10.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    return predicate()


def visible_windows(pid):
    out = run("xdotool", "search", "--onlyvisible", "--pid", str(pid), check_status=False)
    return [int(w) for w in out.split()]


def title(window):
    """_NET_WM_NAME read as bytes, whatever the locale, then decoded as UTF-8."""
    out = run("xprop", "-id", str(window), "-notype", "-f", "_NET_WM_NAME", "8c", "_NET_WM_NAME",
              check_status=False)
    if "=" not in out:
        return None
    return bytes(int(v) for v in re.findall(r"\d+", out.split("=", 1)[1])).decode("utf-8")


def window_by_title(pid, wanted):
    for window in visible_windows(pid):
        if title(window) == wanted:
            return window
    return None


def geometry(window):
    """Client area on the screen: x, y, width, height."""
    out = run("xwininfo", "-id", str(window))
    value = lambda key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
            value("Height"))


def prop(window, name):
    return run("xprop", "-id", str(window), name, check_status=False)


def cardinals(window, name):
    """A property as a list of 32-bit numbers; empty when the window lacks it."""
    out = run("xprop", "-id", str(window), "-notype", "-f", name, "32c", name, check_status=False)
    return [int(v) for v in re.findall(r"\d+", out.split("=", 1)[1])] if "=" in out else []


def screen_size():
    out = run("xwininfo", "-root")
    return (int(re.search(r"Width:\s+(\d+)", out).group(1)),
            int(re.search(r"Height:\s+(\d+)", out).group(1)))


def click(window_client, point, button=1, repeat=1):
    x, y = window_client[0] + point[0], window_client[1] + point[1]
    run("xdotool", "mousemove", "--sync", str(x), str(y))
    time.sleep(0.1)
    run("xdotool", "click", "--repeat", str(repeat), "--delay", "80", str(button))


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    width, height = int(parts[1]), int(parts[2])
    return width, height, parts[4][: width * height * 3]


def screenshot(work, name):
    path = os.path.join(work, name + ".png")
    run("import", "-window", "root", path)
    return path


def crop_ppm(work, source, x, y, width, height, name):
    out = os.path.join(work, name + ".ppm")
    run("/usr/bin/convert", source, "-crop", f"{width}x{height}+{x}+{y}", "+repage", out)
    return read_ppm(out)


def image_ppm(work, source, width, height, name):
    out = os.path.join(work, name + ".ppm")
    run("/usr/bin/convert", source, "-crop", f"{width}x{height}+0+0", "+repage", out)
    return read_ppm(out)


def same_picture(shown, expected, what):
    """The picture is on the screen pixel for pixel (JPEG decoders may differ by a level or two)."""
    if not check(shown[:2] == expected[:2], f"{what}: size {shown[:2]} against {expected[:2]}"):
        return
    a, b = shown[2], expected[2]
    off = sum(1 for i in range(0, len(a), 3) if max(abs(a[i + k] - b[i + k]) for k in range(3)) > 6)
    check(off <= len(a) // 3 // 1000, f"{what}: {off} pixels differ from the picture")


def outer_centred(client, extents, screen):
    left, right, top, bottom = extents
    outer_w, outer_h = client[0] + left + right, client[1] + top + bottom
    # Single-precision twips, half pixels towards minus infinity: the same as whole-pixel floor.
    return ((screen[0] - outer_w) // 2 + left, (screen[1] - outer_h) // 2 + top)


def open_chapter(pid, main, point, chapter):
    click(main, point)
    window = wait_for(lambda: window_by_title(pid, TITLES[chapter]))
    check(window, f"chapter {chapter}: no window titled {TITLES[chapter]!r} opened")
    if window:
        wait_for(lambda: len(cardinals(window, "_NET_FRAME_EXTENTS")) == 4)
        time.sleep(0.3)  # let it settle where it was placed
    return window


def check_chapter_window(pid, main_window, window, chapter, assets, work):
    screen = screen_size()
    client = geometry(window)
    width, height = CLIENT_SIZES[chapter]
    check(client[2:] == (width, height), f"chapter {chapter}: client size {client[2:]}")
    extents = cardinals(window, "_NET_FRAME_EXTENTS")
    check(client[:2] == outer_centred((width, height), extents, screen),
          f"chapter {chapter}: client at {client[:2]}, frame {extents}, screen {screen}: not centred")
    check(title(window) == TITLES[chapter], f"chapter {chapter}: title {title(window)!r}")
    check(f"window id # {hex(main_window)}" in prop(window, "WM_TRANSIENT_FOR"),
          f"chapter {chapter}: not owned by the main window")
    state = prop(window, "_NET_WM_STATE")
    check("_NET_WM_STATE_MODAL" in state, f"chapter {chapter}: not modal: {state}")
    check("_NET_WM_STATE_SKIP_TASKBAR" in state, f"chapter {chapter}: has a taskbar button")
    motif = cardinals(window, "_MOTIF_WM_HINTS")
    check(len(motif) >= 3 and motif[1] & MWM_FUNC_CLOSE and
          not motif[1] & (MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE) and not motif[2] & 0x10,
          f"chapter {chapter}: close box only, no menu: motif hints {motif}")
    hints = prop(window, "WM_NORMAL_HINTS")
    check(f"minimum size: {width} by {height}" in hints and f"maximum size: {width} by {height}" in hints,
          f"chapter {chapter}: not of fixed size: {hints}")
    shot = screenshot(work, f"chapter{chapter}")
    x, y = IMAGE1[chapter]
    same_picture(crop_ppm(work, shot, client[0] + x, client[1] + y, 554, 162, f"shown{chapter}"),
                 image_ppm(work, os.path.join(assets, "verse", f"{chapter:02}.jpg"), 554, 162,
                           f"verse{chapter}"),
                 f"chapter {chapter}: verse picture")
    return shot


def gone(window):
    return subprocess.run(["xwininfo", "-id", str(window)], capture_output=True).returncode != 0 or \
        "IsViewable" not in run("xwininfo", "-id", str(window), check_status=False)


def close_box(window):
    """The close box at the right end of the title bar, relative to the client area."""
    client = geometry(window)
    left, right, top, bottom = cardinals(window, "_NET_FRAME_EXTENTS")
    return client, (client[2] + right - 15, -top // 2)


started = []


def start(nadrasil, *args):
    process = subprocess.Popen([nadrasil, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    started.append(process)
    main = wait_for(lambda: window_by_title(process.pid, "Nadrasil"))
    if not main:
        process.kill()
        raise RuntimeError("the main window did not show")
    time.sleep(0.5)
    return process, main


def ended(process, timeout=3.0):
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        return None


def main():
    if not os.environ.get("DISPLAY"):
        print("no X display: skipped")
        return SKIP
    if not window_manager.require():
        return 1
    nadrasil, assets = sys.argv[1], sys.argv[2]
    shots = sys.argv[sys.argv.index("--screenshots") + 1] if "--screenshots" in sys.argv else None
    work = tempfile.mkdtemp(prefix="nadrasil-e2e-")
    try:
        return drive(nadrasil, assets, shots, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def drive(nadrasil, assets, shots, work):

    # Qt's own options would move, retitle and mirror the window; the reader takes no command line.
    process, main_window = start(nadrasil, "-reverse", "-geometry", "300x200+0+0", "-title", "Other")
    client = geometry(main_window)
    check(client == MAIN_CLIENT, f"main window client area {client}, not {MAIN_CLIENT}")
    check(title(main_window) == "Nadrasil", f"main window title {title(main_window)!r}")
    icon = cardinals(main_window, "_NET_WM_ICON")
    check(len(icon) == 32 * 32 + 2 + 16 * 16 + 2 and icon[:2] == [32, 32],
          "main window icon: not a 32x32 and a 16x16 image")
    motif = cardinals(main_window, "_MOTIF_WM_HINTS")
    check(len(motif) >= 2 and motif[1] & MWM_FUNC_MINIMIZE and motif[1] & MWM_FUNC_CLOSE and
          motif[1] & MWM_FUNC_RESIZE and not motif[1] & MWM_FUNC_MAXIMIZE,
          f"main window: minimise, close and resize without maximise: motif hints {motif}")
    check("SKIP_TASKBAR" not in prop(main_window, "_NET_WM_STATE"), "main window: no taskbar button")
    main_shot = screenshot(work, "main")
    same_picture(crop_ppm(work, main_shot, *MAIN_CLIENT, "main_shown"),
                 image_ppm(work, os.path.join(assets, "main_art.jpg"), 572, 447, "main_art"),
                 "main window picture")

    # Double-clicking the title bar does not maximise.
    click(client, (client[2] // 2, -12), repeat=2)
    time.sleep(0.5)
    check(geometry(main_window) == MAIN_CLIENT, f"double-click on the title bar: {geometry(main_window)}")

    # Minimising and restoring leave it where it was.
    run("xdotool", "windowminimize", "--sync", str(main_window))
    check(wait_for(lambda: "_NET_WM_STATE_HIDDEN" in prop(main_window, "_NET_WM_STATE")),
          "the main window did not minimise")
    run("xdotool", "windowactivate", "--sync", str(main_window))
    time.sleep(0.3)
    check(geometry(main_window) == MAIN_CLIENT, f"restored to {geometry(main_window)}")

    # A click on a gap does nothing; a click on a hotspot opens its chapter, centred.
    before = set(visible_windows(process.pid))
    click(client, (300, 20))
    time.sleep(0.5)
    check(set(visible_windows(process.pid)) == before, "a click on the title art opened a window")

    chapter3 = open_chapter(process.pid, client, HOTSPOT_CHAPTER_3, 3)
    if chapter3:
        chapter_shot = check_chapter_window(process.pid, main_window, chapter3, 3, assets, work)
        # The main window takes no input meanwhile: neither its hotspots nor its close box.
        click(client, HOTSPOT_CHAPTER_0)
        click(*close_box(main_window))
        time.sleep(0.5)
        check(window_by_title(process.pid, TITLES[0]) is None, "the main window took a click")
        check(process.poll() is None and not gone(main_window), "the main window closed")
        check(not gone(chapter3), "the chapter window went away")
        # Esc closes it.
        run("xdotool", "key", "Escape")
        check(wait_for(lambda: gone(chapter3)), "Esc did not close chapter 3")

    # The main window reacts again; the back button closes chapter 0.
    chapter0 = open_chapter(process.pid, client, HOTSPOT_CHAPTER_0, 0)
    if chapter0:
        check_chapter_window(process.pid, main_window, chapter0, 0, assets, work)
        click(geometry(chapter0), BACK_BUTTON)
        check(wait_for(lambda: gone(chapter0)), "the back button did not close chapter 0")

    if shots:
        take_screenshots(process.pid, main_window, client, shots, work)

    # Enlarging moves and scales nothing: the whole picture shows at the top-left corner, the
    # button face beyond it, and the hotspots stay where they were.
    run("xdotool", "windowsize", "--sync", str(main_window), "700", "520")
    time.sleep(0.5)
    enlarged = geometry(main_window)
    if check(enlarged == (*MAIN_CLIENT[:2], 700, 520), f"enlarged to {enlarged}"):
        shot = screenshot(work, "enlarged")
        same_picture(crop_ppm(work, shot, *MAIN_CLIENT[:2], 573, 449, "enlarged_shown"),
                     image_ppm(work, os.path.join(assets, "main_art.jpg"), 573, 449, "whole_art"),
                     "enlarged main window picture")
        width, height, beyond = crop_ppm(work, shot, MAIN_CLIENT[0] + 600, MAIN_CLIENT[1] + 460,
                                         90, 50, "beyond")
        check(len(set(beyond[i:i + 3] for i in range(0, len(beyond), 3))) == 1,
              "the area beyond the picture is not one plain colour")
        chapter13 = open_chapter(process.pid, client, HOTSPOT_CHAPTER_13, 13)
        if chapter13:
            run("xdotool", "key", "Escape")
            check(wait_for(lambda: gone(chapter13)), "Esc did not close chapter 13")

    # The exit word ends the program at once.
    click(client, EXIT_WORD)
    status = ended(process)
    check(status == 0, f"the exit word: the program ended with {status}")
    errors = process.stderr.read().decode(errors="replace")
    check("unexpected error" not in errors, f"errors: {errors}")

    # Closing the main window ends the program too, by its close box or by the close key.
    process, main_window = start(nadrasil)
    click(*close_box(main_window))
    status = ended(process)
    check(status == 0, f"the close box: the program ended with {status}")
    process, main_window = start(nadrasil)
    run("xdotool", "windowactivate", "--sync", str(main_window))
    run("xdotool", "key", "alt+F4")
    status = ended(process)
    check(status == 0, f"Alt+F4: the program ended with {status}")

    return summary()


def frame_rect(window):
    client = geometry(window)
    left, right, top, bottom = cardinals(window, "_NET_FRAME_EXTENTS")
    return client[0] - left, client[1] - top, client[2] + left + right, client[3] + top + bottom


def save_frame(work, window, path):
    """Saves the window with its frame as shown now. Without the time chunks, a picture taken again
    of the same pixels is the same file, and leaves the working tree unchanged."""
    x, y, w, h = frame_rect(window)
    run("/usr/bin/convert", screenshot(work, "frame"), "-crop", f"{w}x{h}+{x}+{y}", "+repage",
        "-define", "png:exclude-chunks=date,time", path)


def take_screenshots(pid, main_window, client, directory, work):
    os.makedirs(directory, exist_ok=True)
    save_frame(work, main_window, os.path.join(directory, "main_window.png"))
    window = open_chapter(pid, client, HOTSPOT_CHAPTER_13, 13)
    if window:
        save_frame(work, window, os.path.join(directory, "chapter_window.png"))
        run("xdotool", "key", "Escape")
        wait_for(lambda: gone(window))


if __name__ == "__main__":
    try:
        status = main()
    finally:
        for leftover in started:
            if leftover.poll() is None:
                leftover.kill()
    sys.exit(status)
