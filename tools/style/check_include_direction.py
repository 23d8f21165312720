#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails, naming file and line, on an #include against the direction of the layers.

Every library exports the project root as its include path, so the compiler lets any folder
include any other; the direction is kept here instead. A folder may include its own headers and
those of the folders its rule names; Qt only as its rule allows. A new folder of sources needs a
rule before it passes.
"""
import pathlib
import re
import subprocess
import sys

ANY = "any"

# folder: (our folders it may include besides its own, the Qt modules it may include)
LAYERS = {
    "content": ((), ()),  # the bottom, below Qt
    "audio": (("content",), ("QtCore",)),
    "qt_support": (("content",), ANY),
    "learning": (("audio", "content"), ("QtCore",)),
    # The windows that both the main window and the chapter windows open: the search, the guide.
    "shared_windows": (("qt_support", "content"), ANY),
    "chapter_window": (("shared_windows", "learning", "audio", "qt_support", "content"), ANY),
    # The main window opens the chapter windows.
    "main_window": (("chapter_window", "shared_windows", "learning", "audio", "qt_support",
                     "content"), ANY),
    "app": (ANY, ANY),
}
# Not part of the reader: they may include anything.
FREE = {"tools", "tests", "bench", "fuzz", "packaging"}

SELF = "tools/style/check_include_direction.py"
SOURCES = ["*.h", "*.hpp", "*.c", "*.cc", "*.cpp", "*.cxx", "*.mm", "*.inc"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_MODULE = re.compile(r"^Qt[A-Z]\w*$")
QT_HEADER = re.compile(r"^(Q[A-Za-z]\w*|q\w+\.h)$")


def qt_headers():
    """Qt's include folder, or None where Qt's headers are not installed."""
    try:
        folder = subprocess.run(["pkg-config", "--variable=includedir", "Qt6Core"],
                                capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return None
    return pathlib.Path(folder) if folder and pathlib.Path(folder).is_dir() else None


def qt_module(name, headers):
    """The Qt module of an included name: "" for one that is not Qt's, "?" for Qt's own whose
    module cannot be told."""
    parts = name.split("/")
    if len(parts) > 1:
        return parts[0] if QT_MODULE.match(parts[0]) else ""
    if not QT_HEADER.match(name):
        return ""
    if headers is None:
        return "?"
    if (headers / name).is_dir():
        return name  # a whole module: <QtCore>
    modules = sorted(d.name for d in headers.glob("Qt*") if (d / name).is_file())
    return modules[0] if modules else ""


def ours(name, quoted, source, root, folders):
    """The folder of ours an include names, or None: a quoted name is looked for beside the
    including file first, so that "../x/y.h" counts as x."""
    if quoted:
        beside = ((root / source).parent / name).resolve()
        if beside.is_file():
            if not beside.is_relative_to(root):
                return None
            path = beside.relative_to(root).parts
            return path[0] if len(path) > 1 else None
    first = name.split("/")[0]
    return first if "/" in name and first in folders else None


def faults_in(source, root, folders, headers):
    """Each include of one source file against its folder's rule, as "file:line: what"."""
    folder = source.split("/")[0]
    if folder not in LAYERS:
        yield f"{source}:1: {folder}/ has no rule; give it one in LAYERS of {SELF}"
        return
    uses, qt = LAYERS[folder]
    text = (root / source).read_text(encoding="utf-8", errors="replace")
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        quoted, name = match.group(1) == '"', match.group(2)
        where = f"{source}:{number}: includes " + (f'"{name}"' if quoted else f"<{name}>")
        target = ours(name, quoted, source, root, folders)
        if target:
            if target != folder and uses != ANY and target not in uses:
                allowed = ", ".join(f"{u}/" for u in (folder, *uses))
                yield f"{where}; {folder}/ may include only {allowed}"
            continue
        module = qt_module(name, headers)
        if not module or qt == ANY or module in qt:
            continue
        if not qt:
            yield f"{where}; {folder}/ is below Qt"
        else:
            if module == "?":
                module = "Qt (its module unknown: pkg-config finds no Qt6Core)"
            yield f"{where} of {module}; {folder}/ may use only {', '.join(qt)}"


def main():
    root = pathlib.Path(__file__).resolve().parent.parent.parent
    listed = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard",
                             "--", *SOURCES], cwd=root, capture_output=True, text=True,
                            check=True).stdout.split("\0")
    files = sorted({f for f in listed if "/" in f and (root / f).is_file()})
    folders = {f.split("/")[0] for f in files}
    headers = qt_headers()
    faults = [fault for source in files if source.split("/")[0] not in FREE
              for fault in faults_in(source, root, folders, headers)]
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"These includes go against the direction of the layers ({SELF})", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
