#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Installs the built program into a throw-away root, as `cmake --install` does for a user, and
checks what lands there against the desktop's own validators and an independent icon reader.

    install_test.py BUILD_DIR SOURCE_DIR APP_ID

Needs desktop-file-validate (desktop-file-utils), appstreamcli (appstream) and ImageMagick.
"""
import configparser
import filecmp
import gzip
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checklist import check, summary  # noqa: E402


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def expected_files(app_id):
    icons = [f"usr/share/icons/hicolor/{size}x{size}/apps/{app_id}.png"
             for size in (16, 32, 64, 128, 256)]
    return sorted([
        "usr/bin/nadrasil",
        f"usr/share/applications/{app_id}.desktop",
        f"usr/share/metainfo/{app_id}.metainfo.xml",
        "usr/share/man/man1/nadrasil.1.gz",
        "usr/share/doc/nadrasil/LICENSE",
        "usr/share/doc/nadrasil/NotoNaskhArabic.copyright",
        "usr/share/doc/nadrasil/guide.ar.txt",
        *icons,
    ])


def installed_files(root):
    found = []
    for directory, _, files in os.walk(root):
        found += [os.path.relpath(os.path.join(directory, f), root) for f in files]
    return sorted(found)


def rgba(source, *options):
    """Pixels as ImageMagick reads them: width, height, RGBA bytes."""
    size = run("identify", "-format", "%w %h", source).stdout.split()
    out = subprocess.run(["/usr/bin/convert", source, *options, "-depth", "8", "rgba:-"],
                         capture_output=True, check=True).stdout
    factor = 1
    if options and options[0] == "-sample":
        factor = int(options[1].rstrip("%")) // 100
    return int(size[0]) * factor, int(size[1]) * factor, out


def same_icon(installed, reference, what):
    """Same size; every pixel equally transparent, and the same colour where it shows."""
    if not check(installed[:2] == reference[:2], f"{what}: {installed[:2]} against {reference[:2]}"):
        return
    a, b = installed[2], reference[2]
    off = 0
    for i in range(0, len(b), 4):
        if a[i + 3] != b[i + 3] or (b[i + 3] and a[i:i + 3] != b[i:i + 3]):
            off += 1
    check(off == 0, f"{what}: {off} pixels differ from the built-in icon")


def check_icons(root, source_dir, app_id):
    ico = os.path.join(source_dir, "assets", "window_icon.ico")
    large, small = f"ico:{ico}[0]", f"ico:{ico}[1]"
    check(rgba(large)[:2] == (32, 32) and rgba(small)[:2] == (16, 16),
          "the built-in icon is not a 32x32 and a 16x16 image")
    theme = os.path.join(root, "usr/share/icons/hicolor")
    png = lambda size: os.path.join(theme, f"{size}x{size}/apps/{app_id}.png")
    same_icon(rgba(png(16)), rgba(small), "16x16 icon")
    same_icon(rgba(png(32)), rgba(large), "32x32 icon")
    for size in (64, 128, 256):
        # Point sampling repeats each pixel: the scaled icon keeps black, white and transparent.
        same_icon(rgba(png(size)), rgba(large, "-sample", f"{size * 100 // 32}%"),
                  f"{size}x{size} icon")


def check_desktop_entry(root, app_id):
    path = os.path.join(root, f"usr/share/applications/{app_id}.desktop")
    result = run("desktop-file-validate", path)
    check(result.returncode == 0 and not result.stdout.strip(),
          f"desktop-file-validate: {result.stdout}{result.stderr}")
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    fields = entry["Desktop Entry"]
    check(len(app_id.split(".")) >= 3, f"{app_id} is not a reverse-DNS id")
    check(fields.get("Exec") == "nadrasil", f"Exec={fields.get('Exec')}")
    check(fields.get("Icon") == app_id, f"Icon={fields.get('Icon')}")
    for key in ("Name", "Comment"):
        check(fields.get(key, "").isascii() and fields.get(key), f"{key} is not in English")
        arabic = fields.get(f"{key}[ar]", "")
        check(arabic and all("\u0600" <= c <= "\u06ff" or c in " ،" for c in arabic),
              f"{key}[ar] is not Arabic: {arabic!r}")


def check_metainfo(root, app_id):
    path = os.path.join(root, f"usr/share/metainfo/{app_id}.metainfo.xml")
    result = run("appstreamcli", "validate", "--no-net", "--pedantic", path)
    check(result.returncode == 0, f"appstreamcli validate: {result.stdout}{result.stderr}")
    print(result.stdout.strip())
    # The desktop entry, the icons and the metainfo as software centres see them together.
    result = run("appstreamcli", "validate-tree", "--no-net", root)
    check(result.returncode == 0, f"appstreamcli validate-tree: {result.stdout}{result.stderr}")
    component = ElementTree.parse(path).getroot()
    check(component.findtext("id") == app_id, f"metainfo id {component.findtext('id')}")
    check(component.find("description/p") is not None, "metainfo: no description")
    check(len(component.findall("screenshots/screenshot/image")) == 2, "metainfo: not two screenshots")
    check(component.findtext("project_license") == "GPL-3.0-or-later AND OFL-1.1",
          f"metainfo licence {component.findtext('project_license')}")
    check(component.find("content_rating[@type='oars-1.1']") is not None, "metainfo: no content rating")
    check(component.findtext("launchable") == f"{app_id}.desktop", "metainfo: not launched by the entry")


def check_manual_page(root):
    """Every file the manual page refers to is installed, and it lists the keys the guide does."""
    with gzip.open(os.path.join(root, "usr/share/man/man1/nadrasil.1.gz"), "rt") as f:
        page = f.read()
    named = re.findall(r"(/usr/\S+)", page)
    check(named, "the manual page names no installed file")
    for path in named:
        check(os.path.exists(os.path.join(root, path.lstrip("/"))),
              f"the manual page refers to {path}, which is not installed")
    for key in ("F1", "Ctrl+F", "Ctrl+Page Down", "Alt+Left", "Home", "Esc"):
        check(key in page, f"the manual page does not list {key}")


def main():
    build_dir, source_dir, app_id = sys.argv[1:4]
    with tempfile.TemporaryDirectory(prefix="nadrasil-install-") as root:
        result = run("cmake", "--install", build_dir, "--prefix", "/usr",
                     env={**os.environ, "DESTDIR": root})
        if not check(result.returncode == 0, f"cmake --install: {result.stdout}{result.stderr}"):
            return 1
        files = installed_files(root)
        check(files == expected_files(app_id),
              f"installed files differ:\n  extra {sorted(set(files) - set(expected_files(app_id)))}"
              f"\n  missing {sorted(set(expected_files(app_id)) - set(files))}")
        check(os.access(os.path.join(root, "usr/bin/nadrasil"), os.X_OK), "the program is not executable")
        for name, source in (("LICENSE", "LICENSE"),
                             ("NotoNaskhArabic.copyright", "chapter_window/fonts/NotoNaskhArabic.copyright"),
                             ("guide.ar.txt", "docs/guide.ar.txt")):
            installed = os.path.join(root, "usr/share/doc/nadrasil", name)
            check(os.path.exists(installed) and filecmp.cmp(installed, os.path.join(source_dir, source),
                                                            shallow=False),
                  f"{name} is not the text of the source")
        check_manual_page(root)
        check_icons(root, source_dir, app_id)
        check_desktop_entry(root, app_id)
        check_metainfo(root, app_id)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
