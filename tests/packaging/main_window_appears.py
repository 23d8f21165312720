#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts a program file of the reader on the X display and waits for its main window.

    main_window_appears.py NADRASIL
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import windows_e2e  # noqa: E402  (the end-to-end tests' helpers)


def main():
    process, window = windows_e2e.start(sys.argv[1])
    client = windows_e2e.geometry(window)
    print(f"main window {window:#x}, client area {client}")
    process.terminate()
    windows_e2e.ended(process)
    return 0 if client[2:] == windows_e2e.MAIN_CLIENT[2:] else 1


if __name__ == "__main__":
    sys.exit(main())
