# SPDX-License-Identifier: GPL-3.0-or-later
"""What the tests under Wine share: a throw-away Wine prefix, and the reader's main window as it
must show under Wine (the table-of-contents art, pixel for pixel, as ImageMagick decodes it)."""
import contextlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from windows_e2e import check, crop_ppm, geometry, image_ppm, run, same_picture, screenshot, \
    title, wait_for

MAIN_TITLE = "Nadrasil"
MAIN_SIZE = (572, 447)
# Wine starts slowly the first time in a new prefix.
START_SECONDS = 90


@contextlib.contextmanager
def fresh_prefix(prefix="nadrasil-wine-"):
    """A new Wine prefix in a folder of its own, made ready (wineboot), and removed afterwards
    with everything Wine started in it. Yields the folder; the prefix is its "prefix". Wine makes
    no menu entries or file types on the desktop outside it (winemenubuilder is off), and neither
    .NET nor a browser engine is installed into it."""
    # Ended from outside (a time limit), still clean up: Python ends at SIGTERM without.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    work = tempfile.mkdtemp(prefix=prefix)
    os.environ.update(WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all",
                      WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    try:
        begun = time.monotonic()
        run("wineboot", "-i")
        settle()
        print(f"Wine prefix made in {time.monotonic() - begun:.1f} s")
        yield work
    finally:
        subprocess.run(["wineserver", "-k"], capture_output=True)
        shutil.rmtree(work, ignore_errors=True)


def settle():
    """Waits until every program in the prefix has ended and Wine has written its registry out."""
    run("wineserver", "-w")


def windows_titled(wanted):
    out = run("xdotool", "search", "--onlyvisible", "--name", ".", check_status=False)
    return [int(w) for w in out.split() if title(int(w)) == wanted]


def window_titled(wanted):
    found = windows_titled(wanted)
    return found[0] if found else None


def main_window_shown(work, assets, begun):
    """Waits for the main window and checks its size and its picture. Returns the window, or None
    when it did not show."""
    main_window = wait_for(lambda: window_titled(MAIN_TITLE), timeout=START_SECONDS)
    if not check(main_window, "the main window did not show"):
        return None
    print(f"main window shown {time.monotonic() - begun:.1f} s after the start")
    time.sleep(1.5)
    client = geometry(main_window)
    check(client[2:] == MAIN_SIZE, f"main window client size {client[2:]}, not {MAIN_SIZE}")
    shot = screenshot(work, "main")
    same_picture(crop_ppm(work, shot, client[0], client[1], *MAIN_SIZE, "main_shown"),
                 image_ppm(work, os.path.join(assets, "main_art.jpg"), *MAIN_SIZE, "main_art"),
                 "main window picture")
    return main_window
