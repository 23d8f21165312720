#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up of the Windows program under Wine against the start-up floor built the same way.

    bench/wine_startup.py [--windows build/windows] [--build build/dev] [--runs 10]

Both programs come from the same cross build (./dev.sh windows makes Nadrasil.exe and
floor_window.exe: static Qt for MinGW, the same compiler, flags and linking). paint_probe (from the
Linux build's benchmarks) starts each under Wine, in turn, and times exec to the first frame that
shows the whole main picture, pixel for pixel, where both put it. Wine runs in a prefix of its own
with its server kept running, and each program is started once before the timed runs, so that the
figures are the programs' own start-up and not Wine's first start. Without a desktop the script
starts its own (tests/e2e/with_desktop.sh).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from against_floors import ASSETS, MAIN_AT, ROOT  # noqa: E402


def first_paint_ms(probe, exe):
    command = [probe, "--picture", os.path.join(ASSETS, "main_art.jpg"), "--at", MAIN_AT, "--",
               shutil.which("wine"), exe]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{os.path.basename(exe)}: {done.stderr.strip()}")
    figures = dict(line.split() for line in done.stdout.splitlines())
    return float(figures["first_paint_ms"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--windows", default=os.path.join(ROOT, "build", "windows"))
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "dev"))
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    if not os.environ.get("NADRASIL_DESKTOP"):
        desktop = os.path.join(ROOT, "tests", "e2e", "with_desktop.sh")
        os.execv(desktop, [desktop, sys.executable] + sys.argv)

    probe = os.path.join(args.build, "bench", "paint_probe")
    programs = {"ours": os.path.join(args.windows, "Nadrasil.exe"),
                "floor": os.path.join(args.windows, "floor_window.exe")}
    work = tempfile.mkdtemp(prefix="nadrasil-wine-bench-")
    server = None
    os.environ.update(WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all",
                      WINEDLLOVERRIDES="mscoree,mshtml=")  # no .NET or browser to install
    try:
        subprocess.run(["wineboot", "-i"], check=True, capture_output=True)
        subprocess.run(["wineserver", "-w"], check=True)
        server = subprocess.Popen(["wineserver", "-f", "-p"])  # kept running between the programs
        for exe in programs.values():
            first_paint_ms(probe, exe)  # Wine's first start of each, not timed
        figures = {name: [] for name in programs}
        for run in range(args.runs):
            for name, exe in programs.items():
                figures[name].append(first_paint_ms(probe, exe))
            print(f"  run {run + 1}/{args.runs} done", file=sys.stderr)
    finally:
        subprocess.run(["wineserver", "-k"], capture_output=True)
        if server:
            server.wait()
        shutil.rmtree(work, ignore_errors=True)

    pick = lambda v: (min(v), statistics.median(v))
    ours, floor = pick(figures["ours"]), pick(figures["floor"])
    print("| what | ours, min / median | floor, min / median | ratio, min / median |")
    print("|---|---|---|---|")
    print(f"| exec to the main window's first paint, under Wine | {ours[0]:.1f} / {ours[1]:.1f} ms | "
          f"{floor[0]:.1f} / {floor[1]:.1f} ms | {ours[0] / floor[0]:.2f}x / {ours[1] / floor[1]:.2f}x |")


if __name__ == "__main__":
    main()
