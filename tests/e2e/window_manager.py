# SPDX-License-Identifier: GPL-3.0-or-later
"""Whether the display has a window manager, which the tests that activate, minimise, move and
close windows need: without one, xdotool only says that the window manager "claims not to
support" what it asks for, and the tests fail far from the cause."""
import re
import subprocess

HINT = ("run the test inside tests/e2e/with_desktop.sh; if it did, the desktop's window manager "
        "ended or was replaced while the tests ran")


def _property(*args):
    return subprocess.run(["xprop", *args], capture_output=True, text=True).stdout


def missing():
    """What is wrong, in words, or None when a window manager runs on the display."""
    named = re.search(r"window id # (0x[0-9a-f]+)", _property("-root", "_NET_SUPPORTING_WM_CHECK"))
    if not named:
        return "no window manager on the display: the root window names none"
    check = named.group(1)
    # The window that the root names names itself while its window manager lives.
    if f"window id # {check}" not in _property("-id", check, "_NET_SUPPORTING_WM_CHECK"):
        return f"the window manager is gone: its window {check} no longer exists"
    if "_NET_ACTIVE_WINDOW" not in _property("-root", "_NET_SUPPORTED"):
        return "the window manager does not support _NET_ACTIVE_WINDOW"
    return None


def require():
    """True when a window manager runs; otherwise says so, with the likely cause, and is False."""
    problem = missing()
    if problem:
        print(f"FAIL: {problem} ({HINT})")
    return problem is None
