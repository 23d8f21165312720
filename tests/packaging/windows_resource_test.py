#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compiles the program's Windows resource script with the MinGW resource compiler and reads the
compiled resource back, byte by byte, with a reader of the .res format of its own: the version
information and the icon must be those a Windows program file of the reader carries. With --exe,
reads them back from the built program file instead, with wrestool (icoutils); with --installer,
from the installer, which says the same of itself as a setup program.

    windows_resource_test.py RESOURCE_SCRIPT WINDOW_ICON_ICO
    windows_resource_test.py --exe NADRASIL_EXE WINDOW_ICON_ICO
    windows_resource_test.py --installer SETUP_EXE WINDOW_ICON_ICO
    windows_resource_test.py --installer-script INSTALLER_NSI INSTALLER_FACTS WINDOW_ICON_ICO

--installer-script makes the installer with makensis (nsis) around a stand-in program file first.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16
WINDRES = "x86_64-w64-mingw32-windres"
MAKENSIS = "makensis"

# What the program file says of itself.
EXPECTED_STRINGS = {
    "CompanyName": "*****",
    "ProductName": "Nadrasil",
    "FileVersion": "1.00",
    "ProductVersion": "1.00",
    "InternalName": "Nadrasil",
    "OriginalFilename": "Nadrasil.exe",
}
# What the installer says of itself: the same facts.
INSTALLER_STRINGS = {
    "CompanyName": "*****",
    "ProductName": "Nadrasil",
    "FileVersion": "1.00",
    "ProductVersion": "1.00",
    "FileDescription": "Nadrasil 1.00 setup",
    "OriginalFilename": "Nadrasil-1.00-setup.exe",
}
VERSION_1_0_0_0 = (0x00010000, 0x00000000)
VFT_APP = 1

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checklist import check, summary  # noqa: E402


def name_or_id(data, offset):
    """A resource type or name: 0xFFFF and a number, or a zero-ended UTF-16 string."""
    (first,) = struct.unpack_from("<H", data, offset)
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, offset + 2)[0], offset + 4
    end = offset
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[offset:end].decode("utf-16-le"), end + 2


def resources(data):
    """(type, name, language, bytes) of every entry of a .res file."""
    offset, found = 0, []
    while offset + 8 <= len(data):
        data_size, header_size = struct.unpack_from("<II", data, offset)
        kind, after = name_or_id(data, offset + 8)
        name, after = name_or_id(data, after)
        after = (after + 3) & ~3
        _, _, language, _, _ = struct.unpack_from("<IHHII", data, after)
        body = offset + header_size
        if data_size:
            found.append((kind, name, language, data[body:body + data_size]))
        offset = (body + data_size + 3) & ~3
    return found


def version_block(data, offset):
    """One block of a VS_VERSIONINFO tree: key, value bytes, text flag, children, end."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, offset)
    key_start = offset + 6
    key_end = key_start
    while struct.unpack_from("<H", data, key_end)[0] != 0:
        key_end += 2
    key = data[key_start:key_end].decode("utf-16-le")
    value_start = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if is_text else value_length
    value = data[value_start:value_start + value_size]
    children, child = [], (value_start + value_size + 3) & ~3
    end = offset + length
    while child < end:
        block = version_block(data, child)
        children.append(block)
        child = (block["end"] + 3) & ~3
    return {"key": key, "value": value, "text": is_text, "children": children, "end": end}


def check_version(data, expected_strings):
    root = version_block(data, 0)
    check(root["key"] == "VS_VERSION_INFO", f"version block {root['key']!r}")
    fixed = struct.unpack("<13I", root["value"])
    check(fixed[0] == 0xFEEF04BD, "no VS_FIXEDFILEINFO signature")
    check(fixed[2:4] == VERSION_1_0_0_0, f"file version {fixed[2]:#x} {fixed[3]:#x}")
    check(fixed[4:6] == VERSION_1_0_0_0, f"product version {fixed[4]:#x} {fixed[5]:#x}")
    check(fixed[9] == VFT_APP, f"file type {fixed[9]}")
    blocks = {child["key"]: child for child in root["children"]}
    tables = blocks["StringFileInfo"]["children"] if "StringFileInfo" in blocks else []
    check([t["key"] for t in tables] == ["040904B0"] or [t["key"] for t in tables] == ["040904b0"],
          f"string tables {[t['key'] for t in tables]}: not one for language 0x0409, code page 1200")
    strings = {}
    for table in tables:
        for entry in table["children"]:
            strings[entry["key"]] = entry["value"].decode("utf-16-le").rstrip("\0")
    check(strings == expected_strings, f"version strings {strings}")
    translation = blocks.get("VarFileInfo", {"children": []})["children"]
    check(len(translation) == 1 and struct.unpack("<HH", translation[0]["value"]) == (0x0409, 1200),
          "VarFileInfo does not name language 0x0409, code page 1200")


def check_icon(found, ico_path):
    with open(ico_path, "rb") as f:
        ico = f.read()
    _, _, count = struct.unpack_from("<HHH", ico, 0)
    images = []
    for i in range(count):
        width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
        images.append((width, height, ico[offset:offset + size]))
    groups = [r for r in found if r[0] == RT_GROUP_ICON]
    if not check(len(groups) == 1, f"{len(groups)} icon groups"):
        return
    group = groups[0][3]
    _, _, entries = struct.unpack_from("<HHH", group, 0)
    icons = {r[1]: r[3] for r in found if r[0] == RT_ICON}
    shown = []
    for i in range(entries):
        width, height, _, _, _, _, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        shown.append((width, height, icons.get(icon_id)))
    check([(w, h) for w, h, _ in shown] == [(32, 32), (16, 16)],
          f"icon images {[(w, h) for w, h, _ in shown]}")
    check(shown == images, "the icon images differ from those of the built-in icon")


def resources_of_exe(exe):
    """(type, name, language, bytes) of every resource of a program file, as wrestool reads them."""
    listing = subprocess.run(["wrestool", "-l", exe], capture_output=True, text=True, check=True)
    found = []
    for kind, name, language in re.findall(r"--type=(\d+) --name=(\d+) --language=(\d+)",
                                           listing.stdout):
        raw = subprocess.run(["wrestool", "-x", "--raw", f"--type={kind}", f"--name={name}",
                              f"--language={language}", exe], capture_output=True, check=True)
        found.append((int(kind), int(name), int(language), raw.stdout))
    return found


def installer_of(script, facts, work):
    """The installer that the script makes of a stand-in program file, or None."""
    program = os.path.join(work, "Nadrasil.exe")
    with open(program, "wb") as f:
        f.write(b"MZ stand-in")
    setup = os.path.join(work, INSTALLER_STRINGS["OriginalFilename"])
    result = subprocess.run([MAKENSIS, "-V2", "-INPUTCHARSET", "UTF8", f"-DPROGRAM={program}",
                             f"-DFACTS={facts}", f"-DOUTFILE={setup}", script],
                            capture_output=True, text=True)
    return setup if check(result.returncode == 0, f"makensis: {result.stdout}") else None


def main():
    if sys.argv[1] == "--installer-script":
        if not shutil.which(MAKENSIS):
            print(f"FAIL: {MAKENSIS} not found (nsis)")
            return 1
        with tempfile.TemporaryDirectory(prefix="nadrasil-nsis-") as work:
            setup = installer_of(sys.argv[2], sys.argv[3], work)
            if setup:
                check_found(resources_of_exe(setup), sys.argv[4], INSTALLER_STRINGS)
        return summary()
    if sys.argv[1] in ("--exe", "--installer"):
        found = resources_of_exe(sys.argv[2])
        check_found(found, sys.argv[3],
                    INSTALLER_STRINGS if sys.argv[1] == "--installer" else EXPECTED_STRINGS)
        return summary()
    script, ico = sys.argv[1], sys.argv[2]
    if not shutil.which(WINDRES):
        print(f"FAIL: {WINDRES} not found (binutils-mingw-w64-x86-64)")
        return 1
    with tempfile.TemporaryDirectory(prefix="nadrasil-rc-") as work:
        res = os.path.join(work, "nadrasil.res")
        # The host's C preprocessor: the script includes no Windows header.
        result = subprocess.run([WINDRES, "--preprocessor=cpp", "--preprocessor-arg=-P",
                                 "-i", script, "-O", "res", "-o", res],
                                capture_output=True, text=True)
        if not check(result.returncode == 0, f"windres: {result.stderr}"):
            return 1
        with open(res, "rb") as f:
            found = resources(f.read())
    check_found(found, ico, EXPECTED_STRINGS)
    return summary()


def check_found(found, ico, expected_strings):
    versions = [r for r in found if r[0] == RT_VERSION]
    if check(len(versions) == 1 and versions[0][2] in (0, 0x0409), "not one version resource"):
        check_version(versions[0][3], expected_strings)
    check_icon(found, ico)


if __name__ == "__main__":
    sys.exit(main())
