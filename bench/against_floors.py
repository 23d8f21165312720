#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the reader and each of its floors interleaved, in one run, and prints the ratio table.

    bench/against_floors.py [--build build/dev] [--runs 10] [--reader PATH] [--only PART]

Whole-process figures (first paint, chapter window opening, peak memory, encoder CPU) come from
--runs runs of each program, ours and its floor taken in turn; in-process figures (clip and JPEG
decoding, first sound) come from Google Benchmark with interleaved repetitions. Every figure is
given as min and median; a ratio is ours over the floor's. Without a desktop the script starts
its own (tests/e2e/with_desktop.sh). The encoder row needs ffmpeg (not a dependency of the
project); without it the row says so.
"""
import argparse
import datetime
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")

# Where the reader puts its main window's client area, and a click point in the painted button
# of each chapter (main picture pixels), chapters 0 to 9 down the right column, 10 to 19 down the
# left, then 20 and 21: mnuViewOptions2 opens chapter 2, whose window is 584 x 432 with its verse
# picture at 16, 16.
MAIN_AT = "110,68"
BUTTON_TOPS = [16, 56, 96, 136, 184, 224, 272, 312, 352, 400]
EVERY_CHAPTER = [f"476,{t + 16}" for t in BUTTON_TOPS] + [f"92,{t + 16}" for t in BUTTON_TOPS] + [
    "288,340", "288,384"]
CHAPTER_2 = EVERY_CHAPTER[2]
CHAPTER_2_WINDOW = "584,432"
VERSE_PICTURE_AT = "16,16"


def run_probe(build, program, extra, tries=3):
    """`program` is the command line of the program to measure."""
    command = [os.path.join(build, "bench", "paint_probe"), "--picture",
               os.path.join(ASSETS, "main_art.jpg"), "--at", MAIN_AT] + extra + ["--"] + program
    for _ in range(tries):
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode == 0:
            break
        # A busy machine can lose a synthetic event; the run is taken again.
        print(f"  {os.path.basename(program[0])}: {done.stderr.strip()}; again", file=sys.stderr)
    else:
        raise RuntimeError(f"{program[0]} could not be measured: {done.stderr.strip()}")
    out = done.stdout
    figures = {}
    for line in out.splitlines():
        name, value = line.split()
        figures.setdefault(name, []).append(float(value))
    return figures


def cpu_seconds(command):
    """User plus system CPU of one whole process, from the kernel's accounting."""
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        raise RuntimeError(f"{command[0]} failed ({status})")
    return usage.ru_utime + usage.ru_stime


class Table:
    def __init__(self):
        self.lines = ["| what | ours, min / median | floor | floor, min / median | ratio, min / median | target |",
                      "|---|---|---|---|---|---|"]

    def add(self, what, ours, floor_name, floor, unit, ratio_limit=None, excess_limit=None):
        """`ours` and `floor` are lists of figures or (min, median) pairs. The target is a limit on
        the median ratio, or on how far ours may exceed the floor (same unit)."""
        pick = lambda v: v if isinstance(v, tuple) else (min(v), statistics.median(v))
        o, f = pick(ours), pick(floor)
        ratio = (o[0] / f[0], o[1] / f[1])
        if ratio_limit is not None:
            target = f"at most {ratio_limit:g}x " + ("(met)" if ratio[1] <= ratio_limit else "(NOT met)")
        else:
            excess = o[1] - f[1]
            target = f"within +{excess_limit:g} {unit}: {excess:+.1f} " + (
                "(met)" if excess <= excess_limit else "(NOT met)")
        digits = 3 if unit == "s" else 1
        show = lambda pair: f"{pair[0]:.{digits}f} / {pair[1]:.{digits}f} {unit}"
        self.lines.append(f"| {what} | {show(o)} | {floor_name} | {show(f)} | "
                          f"{ratio[0]:.2f}x / {ratio[1]:.2f}x | {target} |")

    def add_note(self, what, note):
        self.lines.append(f"| {what} | - | {note} | - | - | - |")

    def markdown(self):
        return "\n".join(self.lines)


def whole_process_rows(args, table):
    ours = args.reader or os.path.join(args.build, "app", "nadrasil")
    window_floor = os.path.join(args.build, "bench", "floors", "floor_window")
    dialog_floor = os.path.join(args.build, "bench", "floors", "floor_dialog")
    opening = ["--open", CHAPTER_2, "--window-picture", os.path.join(ASSETS, "verse", "02.jpg"),
               "--window-size", CHAPTER_2_WINDOW, "--picture-offset", VERSE_PICTURE_AT, "--reopens", "1"]
    visits = [arg for point in EVERY_CHAPTER for arg in ("--visit", point)]
    # The floor is told which chapter each click opens: the opening and its re-opening, then every
    # chapter in turn, each with its own picture and commentary as in the reader.
    floor_chapters = [str(n) for n in [2, 2] + list(range(len(EVERY_CHAPTER)))]
    figures = {"ours": {}, "window": {}, "dialog": {}}
    for run in range(args.runs):
        for name, program, extra in (("ours", [ours], opening + visits), ("window", [window_floor], []),
                                     ("dialog", [dialog_floor] + floor_chapters, opening + visits)):
            for key, values in run_probe(args.build, program, extra).items():
                figures[name].setdefault(key, []).extend(values)
        print(f"  whole-process run {run + 1}/{args.runs} done", file=sys.stderr)
    o, w, d = figures["ours"], figures["window"], figures["dialog"]
    mib = lambda v: [x / 1024 for x in v]
    table.add("exec to the main window's first paint", o["first_paint_ms"], "minimal Qt window, same picture",
              w["first_paint_ms"], "ms", ratio_limit=1.2)
    table.add("CPU time used by then (all threads)", o["first_paint_cpu_ms"], "same minimal window",
              w["first_paint_cpu_ms"], "ms", ratio_limit=1.2)
    table.add("peak memory (VmHWM) after start-up", mib(o["startup_hwm_kib"]), "same minimal window",
              mib(w["startup_hwm_kib"]), "MiB", excess_limit=5)
    table.add("chapter 2, click to first paint, first opening", o["open_ms"],
              "minimal QDialog, same picture, text box, button", d["open_ms"], "ms", ratio_limit=1.2)
    table.add("chapter 2, click to first paint, re-opening", o["reopen_ms"], "same minimal QDialog",
              d["reopen_ms"], "ms", ratio_limit=1.2)
    table.add("peak memory after opening all 22 chapters", mib(o["visited_hwm_kib"]),
              "minimal QDialog opened for each of the 22 chapters", mib(d["visited_hwm_kib"]), "MiB",
              ratio_limit=1.0)


def benchmark_json(command):
    out = subprocess.run(command + ["--benchmark_format=json"], check=True, capture_output=True,
                         text=True).stdout
    return json.loads(out)["benchmarks"]


def aggregate(benchmarks, name, statistic):
    # CPU time: on a shared machine a process's wall time mostly measures the others.
    for b in benchmarks:
        if b["run_name"] == name and b.get("aggregate_name") == statistic:
            return b["cpu_time"]
    raise KeyError(f"{name} {statistic}")


def in_process_rows(args, table):
    benchmarks = benchmark_json([os.path.join(args.build, "bench", "floor_bench"),
                                 f"--benchmark_repetitions={max(args.runs, 10)}",
                                 "--benchmark_enable_random_interleaving=true",
                                 "--benchmark_min_time=0.2"])
    pair = lambda name: (aggregate(benchmarks, name, "min"), aggregate(benchmarks, name, "median"))
    table.add("`DecodeClip`, all 22 clips, in process (CPU)", pair("AllClips_DecodeClip"),
              "bare libavcodec loop, same 64-byte blocks", pair("AllClips_BareLibavcodec"), "ms", ratio_limit=1.03)
    table.add("JPEG decoding, all 23 pictures, in process (CPU)", pair("AllPictures_DecodeJpeg"),
              "bare libjpeg-turbo", pair("AllPictures_BareLibjpegTurbo"), "ms", ratio_limit=1.02)


def first_sound_row(args, table):
    benchmarks = benchmark_json([os.path.join(args.build, "bench", "recitation_latency_bench"),
                                 "--benchmark_filter=SoundAtServer_Fresh|Paplay"])
    ours = next(b for b in benchmarks if "SoundAtServer_Fresh" in b["name"])
    floor = next(b for b in benchmarks if b["name"].startswith("Paplay"))
    table.add("recitation, double-click to first sound (chapter 2, fresh control)",
              (ours["min_ms"], ours["median_ms"]), "`paplay` of the decoded clip, exec to first sound",
              (floor["min_ms"], floor["median_ms"]), "ms", ratio_limit=1.0)


def encoder_row(args, table):
    ffmpeg = shutil.which("ffmpeg")
    if not ffmpeg or not shutil.which("espeak-ng"):
        table.add_note("encoder, 60 s of 8 kHz speech, CPU", "needs ffmpeg and espeak-ng; not run")
        return
    encoder = os.path.join(args.build, "tools", "nadrasil_assets", "nadrasil-assets")
    with tempfile.TemporaryDirectory() as work:
        # 60 s of speech: espeak-ng reads every commentary, resampled to 8000 Hz mono 16-bit.
        text = os.path.join(work, "text.txt")
        with open(text, "w", encoding="utf-8") as out:
            for n in range(22):
                with open(os.path.join(ASSETS, "commentary", f"{n:02d}.txt"), encoding="cp1256") as f:
                    out.write(f.read())
        raw = os.path.join(work, "speech-raw.wav")
        speech = os.path.join(work, "speech.wav")
        subprocess.run(["espeak-ng", "-v", "ar", "-s", "140", "-f", text, "-w", raw], check=True,
                       capture_output=True)
        subprocess.run([ffmpeg, "-v", "error", "-y", "-i", raw, "-t", "60", "-ar", "8000", "-ac", "1",
                        "-c:a", "pcm_s16le", speech], check=True)
        ours, floor = [], []
        for _ in range(args.runs):
            ours.append(cpu_seconds([encoder, "encode", speech, os.path.join(work, "ours.wav")]))
            floor.append(cpu_seconds([ffmpeg, "-v", "error", "-y", "-i", speech, "-c:a", "wmav2", "-b:a", "24k",
                                      os.path.join(work, "ffmpeg.wma")]))
    table.add("encoder, 60 s of 8 kHz speech, CPU", ours, "FFmpeg's wmav2 encoder, 24 kbit/s", floor, "s",
              ratio_limit=2.0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "dev"))
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--reader", help="the reader to measure (default: the build's)")
    parser.add_argument("--only", choices=["whole", "in-process", "sound", "encoder"], action="append")
    args = parser.parse_args()
    if not os.environ.get("NADRASIL_DESKTOP"):
        desktop = os.path.join(ROOT, "tests", "e2e", "with_desktop.sh")
        os.execv(desktop, [desktop, sys.executable] + sys.argv)

    table = Table()
    only = args.only or ["whole", "in-process", "sound", "encoder"]
    parts = {"whole": whole_process_rows, "in-process": in_process_rows, "sound": first_sound_row,
             "encoder": encoder_row}
    for name in only:
        try:
            parts[name](args, table)
        except Exception as error:  # one part that cannot run leaves the others' rows
            table.add_note(name, f"could not be measured: {error}")
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    print(f"{datetime.date.today()}, {platform.machine()}, {cpu}, {os.cpu_count()} cores, "
          f"{args.runs} runs of each whole process\n")
    print(table.markdown())


if __name__ == "__main__":
    main()
