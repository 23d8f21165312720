#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the Windows reader, Nadrasil.exe, under Wine on an X display as a user would, and listens
to what reaches the speaker.

    wine_e2e.py NADRASIL_EXE ASSETS_DIR WINE_HEARING [--screenshots DIR]

Needs DISPLAY (exits 77, skipped, without one), a window manager and a PulseAudio server with the
null sink "spk", as tests/e2e/with_desktop.sh gives, and Wine. Wine runs in a prefix of its own,
made afresh. The main window must show the table-of-contents art pixel for pixel as another decoder
(ImageMagick) decodes it; a click on chapter 3's name opens its window with its title and verse
picture; a double-click on the recitation control plays the clip at the speaker, in order and
nothing else (wine_hearing once: the sound Wine drops on a busy machine is measured, not failed);
Esc closes the window; the exit word ends the program. With --screenshots, saves
chapter_window_windows.png into DIR.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import windows_e2e as desktop  # noqa: E402
from windows_e2e import (check, click, crop_ppm, gone, geometry, image_ppm, run,  # noqa: E402
                         same_picture, screenshot, summary, wait_for)
from wine_session import fresh_prefix, main_window_shown, window_titled  # noqa: E402

SKIP = 77
CONTROL = (28, 412)  # centre of the recitation control in a chapter window's client area
CHAPTER = 3


def client_area(window, size):
    """The client area of `size` in a window that Wine may frame itself (a tool window's small
    title bar and borders drawn inside the X window): borders alike at the sides and the bottom,
    the title bar above. None when the window cannot hold it so."""
    x, y, width, height = geometry(window)
    border = (width - size[0]) // 2
    top = height - size[1] - border
    if border < 0 or (width - size[0]) % 2 or top < border:
        return None
    return (x + border, y + top, *size)


class Speaker:
    """Records the null sink's monitor, 8000 Hz mono, as recitation_e2e.sh does: a silence keeps
    the sink running, and the recording counts once the monitor delivers."""

    def __init__(self, path):
        self.path = path
        self.silence = subprocess.Popen(
            ["pacat", "--playback", "--device=spk", "--format=s16le", "--rate=8000",
             "--channels=1", "--latency-msec=10", "/dev/zero"])
        self.recorder = subprocess.Popen(
            ["parec", "--device=spk.monitor", "--format=s16le", "--rate=8000", "--channels=1",
             "--latency-msec=10", "--raw", path])
        wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 3200)

    def stop(self):
        self.recorder.send_signal(2)  # SIGINT: parec writes out what it holds
        self.recorder.wait()
        self.silence.kill()
        self.silence.wait()


def main():
    if not os.environ.get("DISPLAY"):
        print("no X display: skipped")
        return SKIP
    exe, assets, hearing = sys.argv[1], sys.argv[2], sys.argv[3]
    shots = sys.argv[sys.argv.index("--screenshots") + 1] if "--screenshots" in sys.argv else None
    with fresh_prefix() as work:
        run("pactl", "set-default-sink", "spk")
        return drive(exe, assets, hearing, shots, work)


def drive(exe, assets, hearing, shots, work):
    begun = time.monotonic()
    process = subprocess.Popen(["wine", exe], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    main_window = main_window_shown(work, assets, begun)
    if not main_window:
        process.kill()
        return summary()
    client = geometry(main_window)

    # Chapter 3 by a click on its name.
    click(client, desktop.HOTSPOT_CHAPTER_3)
    chapter = wait_for(lambda: window_titled(desktop.TITLES[CHAPTER]), timeout=20)
    if check(chapter, f"chapter {CHAPTER}: no window titled {desktop.TITLES[CHAPTER]!r} opened"):
        time.sleep(1.5)
        box = client_area(chapter, desktop.CLIENT_SIZES[CHAPTER])
        check(box is not None, f"chapter {CHAPTER}: window {geometry(chapter)[2:]} cannot hold a "
              f"client area of {desktop.CLIENT_SIZES[CHAPTER]}")
        box = box or geometry(chapter)
        shot = screenshot(work, "chapter")
        x, y = desktop.IMAGE1[CHAPTER]
        same_picture(crop_ppm(work, shot, box[0] + x, box[1] + y, 554, 162, "verse_shown"),
                     image_ppm(work, os.path.join(assets, "verse", f"{CHAPTER:02}.jpg"), 554, 162,
                               "verse"),
                     f"chapter {CHAPTER}: verse picture")
        if shots:
            desktop.save_frame(work, chapter, os.path.join(shots, "chapter_window_windows.png"))

        # The recitation, heard at the speaker.
        seconds = float(run(hearing, "seconds", str(CHAPTER)))
        speaker = Speaker(os.path.join(work, "speaker.raw"))
        click(box, CONTROL, repeat=2)
        time.sleep(seconds + 3)
        speaker.stop()
        result = subprocess.run([hearing, "once", str(CHAPTER), speaker.path],
                                capture_output=True, text=True)
        print(result.stdout, end="")
        check(result.returncode == 0, "the speaker did not hear the clip as it is")

        run("xdotool", "windowactivate", "--sync", str(chapter), check_status=False)
        run("xdotool", "key", "Escape")
        check(wait_for(lambda: gone(chapter)), "Esc did not close the chapter window")

    # The exit word ends the program.
    time.sleep(0.5)
    click(geometry(main_window), desktop.EXIT_WORD)
    try:
        status = process.wait(20)
    except subprocess.TimeoutExpired:
        process.kill()
        status = None
    check(status == 0, f"the exit word: the program ended with {status}")
    errors = process.stderr.read().decode(errors="replace")
    check("unexpected error" not in errors, f"errors: {errors}")
    return summary()


if __name__ == "__main__":
    sys.exit(main())
