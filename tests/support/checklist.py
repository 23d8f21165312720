# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that note a failure and go on, so that one run reports every fault it finds."""

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)
    return condition


def summary():
    """Prints the outcome and returns the exit status."""
    print(f"{len(failures)} failure(s)" if failures else "all checks passed")
    return 1 if failures else 0
