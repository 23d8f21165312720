#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Installs the Windows reader with its installer under Wine, silently, as an administrator who
deploys it would, starts it from its Start-menu shortcut and removes it again, reading what the
installer left from the prefix's own folders and registry files.

    wine_installer_e2e.py SETUP_EXE NADRASIL_EXE ASSETS_DIR

Needs DISPLAY (exits 77, skipped, without one) and a window manager, as tests/e2e/with_desktop.sh
gives, and Wine. In a fresh prefix: `SETUP_EXE /S` puts NADRASIL_EXE's very bytes and an
uninstaller into the user's local programs folder, a shortcut named by the book's Arabic name with
the program's icon into the user's Start menu, and an entry into the user's list of installed
programs, and nothing else (no other file, no other registry key or value: no file types, services
or start-up entries); the shortcut starts the program, whose main window shows the
table-of-contents art pixel for pixel. The entry's silent uninstall command removes all of it and
leaves the user's own files alone, beside the program's folder, beside the shortcut and, in a
second round, inside the program's folder. Prints the installer's size and the install and
uninstall times.
"""
import hashlib
import os
import re
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import windows_e2e as desktop  # noqa: E402
from windows_e2e import check, click, geometry, summary  # noqa: E402
from wine_session import fresh_prefix, main_window_shown, settle  # noqa: E402

SKIP = 77
ARABIC_NAME = "نادراسيل"
PROGRAM = "Nadrasil.exe"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Nadrasil"
# What the list of installed programs shows: the program file's facts (packaging/windows).
ENTRY = {"DisplayName": ARABIC_NAME, "DisplayVersion": "1.00", "Publisher": "*****",
         "NoModify": 1, "NoRepair": 1}
PENDING_KEY = r"HKLM\System\CurrentControlSet\Control\Session Manager"
PENDING_VALUE = "PendingFileRenameOperations"
# Where Wine keeps what it makes for itself whatever runs: temporary files, and its caches.
WINE_OWN = re.compile(r"^drive_c/users/[^/]+/(Temp|AppData/Local/Temp)/|^drive_c/windows/")


def files_of(prefix):
    """Every file of the prefix, by its path from the prefix, but Wine's own."""
    found = set()
    for folder, _, names in os.walk(prefix):
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), prefix)
            if path.startswith("drive_c/") and not WINE_OWN.match(path):
                found.add(path)
    return found


def registry_string(text):
    """A string as Wine writes it into its registry files: \\\\, \\" and \\x with hex digits."""
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            if text[i + 1] == "x":
                digits = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2:]).group(0)
                out.append(chr(int(digits, 16)))
                i += 2 + len(digits)
                continue
            out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(text[i + 1], text[i + 1]))
            i += 2
            continue
        out.append(text[i])
        i += 1
    return "".join(out)


def registry(prefix):
    """{key: {value name: value}} of the user's (HKCU) and the machine's (HKLM) registry files;
    strings (a list of strings with its NULs) and double words decoded, other values as Wine wrote
    them."""
    keys = {}
    for hive, file in (("HKCU", "user.reg"), ("HKLM", "system.reg")):
        with open(os.path.join(prefix, file), encoding="utf-8") as f:
            text = f.read().replace("\\\n  ", "")  # long values go on over several lines
        values = None
        for line in text.splitlines():
            header = re.match(r"^\[(.*)\] \d+$", line)
            if header:
                values = keys.setdefault(hive + "\\" + registry_string(header.group(1)), {})
                continue
            entry = re.match(r'^(@|"(?:[^"\\]|\\.)*")=(.*)$', line)
            if values is None or not entry:
                continue
            name = "" if entry.group(1) == "@" else registry_string(entry.group(1)[1:-1])
            raw = entry.group(2)
            typed = re.match(r'^(?:str\(\d+\):)?"(.*)"$', raw)  # strings of every kind
            if typed:
                values[name] = registry_string(typed.group(1))
            elif raw.startswith("dword:"):
                values[name] = int(raw[6:], 16)
            else:
                values[name] = raw
    return keys


def registry_entries(keys):
    """Every key, and every value as (key, value name): what a change can add."""
    return set(keys) | {(key, name) for key, values in keys.items() for name in values}


def wine_own(entry, keys):
    """What Wine, not the installer, leaves: the settings of the console that start.exe opens when
    the test starts the shortcut, and the files to delete at the next start of Windows when they
    all lie in the temporary folder (where an uninstaller runs a copy of itself, as NSIS's do)."""
    if (entry[0] if isinstance(entry, tuple) else entry) == r"HKCU\Console":
        return True
    if entry == (PENDING_KEY, PENDING_VALUE):
        paths = [p for p in keys[PENDING_KEY][PENDING_VALUE].split("\0") if p]
        return all(re.search(r"\\Temp\\", path) for path in paths)
    return False


def ours(entry):
    """The uninstall entry's key, its values, and the keys above it that it may have made."""
    key = entry[0] if isinstance(entry, tuple) else entry
    return key == UNINSTALL_KEY or (isinstance(entry, str) and UNINSTALL_KEY.startswith(key + "\\"))


def shortcut(path):
    """The target and the icon (path, index) of a shell link (MS-SHLLINK)."""
    with open(path, "rb") as f:
        data = f.read()
    header_size, = struct.unpack_from("<I", data, 0)
    flags, = struct.unpack_from("<I", data, 0x14)
    icon_index, = struct.unpack_from("<i", data, 0x38)
    offset = header_size
    if flags & 0x1:  # an item id list
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = None
    if flags & 0x2:  # link info, with the target's local path
        info_size, info_header = struct.unpack_from("<II", data, offset)
        local, = struct.unpack_from("<I", data, offset + 16)
        if info_header >= 0x24:
            local_unicode, = struct.unpack_from("<I", data, offset + 28)
            end = data.index(b"\0\0", offset + local_unicode)
            end += (end - offset - local_unicode) % 2
            target = data[offset + local_unicode:end].decode("utf-16-le")
        else:
            target = data[offset + local:data.index(b"\0", offset + local)].decode("latin-1")
        offset += info_size
    strings = {}
    for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "folder"), (0x20, "arguments"),
                      (0x40, "icon")):
        if flags & bit:
            count, = struct.unpack_from("<H", data, offset)
            size = count * (2 if flags & 0x80 else 1)
            raw = data[offset + 2:offset + 2 + size]
            strings[name] = raw.decode("utf-16-le" if flags & 0x80 else "latin-1").rstrip("\0")
            offset += 2 + size
    return target, (strings.get("icon"), icon_index)


def windows_path(prefix, path):
    """The prefix's file for a path on Wine's drive C:, or None for another drive."""
    if path[:3].upper() != "C:\\":
        return None
    return os.path.join(prefix, "drive_c", *path[3:].split("\\"))


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def timed(what, *command):
    """Runs a Windows program to its end and everything it started, and says how long it took."""
    begun = time.monotonic()
    # Not through pipes: what Wine starts meanwhile would hold them open.
    status = subprocess.run(["wine", *command], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL).returncode
    settle()
    seconds = time.monotonic() - begun
    print(f"{what}: {seconds:.1f} s under Wine")
    check(status == 0, f"{what}: ended with status {status}")
    return seconds


def plant(files):
    for path, text in files.items():
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def kept(files, prefix):
    for path, text in files.items():
        if os.path.isfile(path):
            with open(path, encoding="utf-8") as f:
                check(f.read() == text, f"the uninstaller changed {os.path.relpath(path, prefix)}")
        else:
            check(False, f"the uninstaller removed {os.path.relpath(path, prefix)}")


class Installation:
    """Where the installer puts things for the prefix's user, and one install and uninstall."""

    def __init__(self, prefix):
        self.prefix = prefix
        users = os.path.join(prefix, "drive_c", "users")
        home = os.path.join(users, next(u for u in sorted(os.listdir(users)) if u != "Public"))
        self.programs = os.path.join(home, "AppData", "Local", "Programs")
        self.folder = os.path.join(self.programs, "Nadrasil")
        self.program = os.path.join(self.folder, PROGRAM)
        self.menu = os.path.join(home, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                 "Programs")
        self.link = os.path.join(self.menu, ARABIC_NAME + ".lnk")
        self.uninstaller = None  # the entry's silent uninstall command, once installed
        self.keys_before = set()

    def install(self, setup, exe):
        """Silently; checks what it put where. Returns how long it took, or None when the program
        is not there."""
        files, keys = files_of(self.prefix), registry_entries(registry(self.prefix))
        self.keys_before = keys
        seconds = timed("silent install", setup, "/S")
        if not check(os.path.isfile(self.program), f"no {self.program}"):
            return None
        check(sha256(self.program) == sha256(exe), "the installed program is not the program file")

        entries = registry(self.prefix)
        strays = {e for e in registry_entries(entries) - keys if not ours(e)}
        check(not strays, f"registry entries besides the uninstall entry: {sorted(map(str, strays))}")
        entry = entries.get(UNINSTALL_KEY, {})
        check({k: entry.get(k) for k in ENTRY} == ENTRY, f"uninstall entry: {entry}")
        icon = entry.get("DisplayIcon", "").rsplit(",", 1)
        check(len(icon) == 2 and windows_path(self.prefix, icon[0]) == self.program and
              icon[1] == "0", f"uninstall entry's icon {entry.get('DisplayIcon')!r}")
        quiet = re.fullmatch(r'"([^"]+)" /S', entry.get("QuietUninstallString", ""))
        uninstaller = quiet and windows_path(self.prefix, quiet.group(1))
        if check(uninstaller and os.path.isfile(uninstaller),
                 f"silent uninstall command {entry.get('QuietUninstallString')!r}"):
            self.uninstaller = quiet.group(1)
            check(entry.get("UninstallString") == f'"{self.uninstaller}"',
                  f"uninstall command {entry.get('UninstallString')!r}")
            size = os.path.getsize(self.program) + os.path.getsize(uninstaller)
            check(abs(entry.get("EstimatedSize", 0) - size / 1024) <= 1,
                  f"uninstall entry's size {entry.get('EstimatedSize')} KB, the files' "
                  f"{size / 1024:.0f} KB")

        expected = {self.program, self.link} | ({uninstaller} if uninstaller else set())
        added = {os.path.join(self.prefix, p) for p in files_of(self.prefix) - files}
        check(added == expected, "files installed besides the program, its uninstaller and "
              f"the shortcut: {sorted(added - expected)}; missing: {sorted(expected - added)}")
        if check(os.path.isfile(self.link), f"no shortcut {self.link}"):
            target, icon = shortcut(self.link)
            check(target and windows_path(self.prefix, target) == self.program,
                  f"the shortcut leads to {target}")
            check(icon[0] and windows_path(self.prefix, icon[0]) == self.program and icon[1] == 0,
                  f"the shortcut's icon is {icon}")
        return seconds

    def uninstall(self, files_before):
        """Silently, by the entry's command: afterwards the prefix holds the files it held before
        the install, and the registry what it held then (but the empty keys above the entry).
        Returns how long it took."""
        if not self.uninstaller:
            return None
        seconds = timed("silent uninstall", self.uninstaller, "/S")
        left = files_of(self.prefix) - files_before
        check(not left, f"left after the uninstall: {sorted(left)}")
        entries = registry(self.prefix)
        check(UNINSTALL_KEY not in entries, "the uninstall entry is still there")
        left = {e for e in registry_entries(entries) - self.keys_before
                if not (ours(e) and e != UNINSTALL_KEY) and not wine_own(e, entries)}
        check(not left, f"registry entries left after the uninstall: {sorted(map(str, left))}")
        return seconds


def start_from_shortcut(work, assets, link):
    """The installed program, started as the Start menu starts it: its main window shows the
    table of contents; its exit word ends it."""
    begun = time.monotonic()
    # Not through pipes: the program started would hold them open until it ends.
    subprocess.run(["wine", "start", "/unix", link], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    main_window = main_window_shown(work, assets, begun)
    if main_window:
        time.sleep(0.5)
        click(geometry(main_window), desktop.EXIT_WORD)
    ended = subprocess.run(["timeout", "30", "wineserver", "-w"]).returncode == 0
    if not check(ended, "the program started from the shortcut did not end"):
        subprocess.run(["wineserver", "-k"], capture_output=True)  # so that it can be uninstalled


def main():
    if not os.environ.get("DISPLAY"):
        print("no X display: skipped")
        return SKIP
    setup, exe, assets = (os.path.abspath(a) for a in sys.argv[1:4])
    size = os.path.getsize(setup)
    print(f"{os.path.basename(setup)}: {size} bytes ({size / 1e6:.1f} MB); the program file: "
          f"{os.path.getsize(exe)} bytes")
    with fresh_prefix("nadrasil-wine-setup-") as work:
        prefix = os.environ["WINEPREFIX"]
        first = Installation(prefix)
        # The user's own files, beside where the program and its shortcut go.
        theirs = {os.path.join(first.programs, "Other tool", "tool.exe"): "not ours",
                  os.path.join(first.programs, "notes.txt"): "mine",
                  os.path.join(first.menu, "notes.txt"): "mine too"}
        plant(theirs)
        before = files_of(prefix)
        installed = first.install(setup, exe)
        if installed is not None:
            start_from_shortcut(work, assets, first.link)
        removed = first.uninstall(before)
        kept(theirs, prefix)
        check(not os.path.exists(first.folder), "the program's folder is still there")

        # Again, with a file of the user's put into the program's folder: it stays, and so does
        # the folder; the program's files go.
        again = Installation(prefix)
        if again.install(setup, exe) is not None:
            inside = {os.path.join(again.folder, "my notes.txt"): "mine, inside"}
            plant(inside)
            again.uninstall(before | {os.path.relpath(p, prefix) for p in inside})
            kept(inside, prefix)
        if installed is not None and removed is not None:
            print(f"installer {size / 1e6:.1f} MB; install {installed:.1f} s, uninstall "
                  f"{removed:.1f} s under Wine")
    return summary()


if __name__ == "__main__":
    sys.exit(main())
