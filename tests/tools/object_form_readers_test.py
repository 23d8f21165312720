#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the objects that `nadrasil-assets wrap` writes with readers of other makers: olefile for
the compound file and its streams, libwmf (wmf2svg, wmf2gd) for the presentation's metafile, and
ImageMagick to look at the pixels libwmf draws.

usage: object_form_readers_test.py NADRASIL_ASSETS ASSETS_DIR
"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

import olefile

TOOL, ASSETS = sys.argv[1], sys.argv[2]

SOUND_CLASS_ID = "0003000D-0000-0000-C000-000000000046"
STREAMS = ["\x01CompObj", "\x01Ole", "\x01Ole10Native", "\x02OlePres000"]
EMBEDDED_OLE = bytes.fromhex("01000002" + "00000000" * 4)
SPEAKER_COLOURS = {(255, 255, 255), (255, 255, 0), (191, 191, 0), (192, 192, 192),
                   (128, 128, 128), (0, 0, 0)}


def clip_path(chapter):
    return os.path.join(ASSETS, "recitation", "%02d.wav" % chapter)


def speaker_pixels():
    """The speaker picture's rows top to bottom as (r, g, b), from the bottom-up BGR bitmap."""
    with open(os.path.join(ASSETS, "speaker.dib"), "rb") as f:
        dib = f.read()
    width, height = struct.unpack_from("<ii", dib, 4)
    rows = []
    for y in range(height):
        row = dib[40 + (height - 1 - y) * width * 3:][:width * 3]
        rows.append([(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]) for x in range(width)])
    return rows


def rgb_pixels(png):
    """A PNG's size and its pixels, row by row, through ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", png], check=True,
                          capture_output=True, text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", png, "-alpha", "off", "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    return width, height, [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def ansi_string(data, at):
    length, = struct.unpack_from("<I", data, at)
    text = data[at + 4:at + 4 + length]
    assert text.endswith(b"\0"), text
    return text[:-1].decode("latin-1"), at + 4 + length


class WrittenObjects(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.objects = {}
        for chapter in range(22):
            path = os.path.join(cls.work.name, "%02d.obj" % chapter)
            subprocess.run([TOOL, "wrap", clip_path(chapter), path], check=True)
            cls.objects[chapter] = path

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def stream(self, chapter, name):
        with olefile.OleFileIO(self.objects[chapter]) as ole:
            return ole.openstream(name).read()

    def test_each_object_holds_the_four_streams_under_the_sound_class(self):
        for chapter, path in self.objects.items():
            with self.subTest(chapter=chapter):
                self.assertTrue(olefile.isOleFile(path))
                with olefile.OleFileIO(path) as ole:
                    self.assertEqual(ole.root.clsid, SOUND_CLASS_ID)
                    self.assertEqual(sorted(ole.listdir(streams=True, storages=True)),
                                     [[name] for name in STREAMS])
                    for name in STREAMS:
                        self.assertEqual(ole.get_type(name), olefile.STGTY_STREAM)

    def test_native_data_is_the_count_and_the_clip_file(self):
        for chapter in self.objects:
            with self.subTest(chapter=chapter):
                with open(clip_path(chapter), "rb") as f:
                    clip = f.read()
                native = self.stream(chapter, "\x01Ole10Native")
                self.assertEqual(struct.unpack_from("<I", native)[0], len(clip))
                self.assertEqual(native[4:], clip)

    def test_comp_obj_names_wave_sound_of_class_sound_rec(self):
        data = self.stream(3, "\x01CompObj")
        user_type, at = ansi_string(data, 28)
        self.assertEqual(user_type, "Wave Sound")
        marker, = struct.unpack_from("<I", data, at)
        self.assertEqual(marker, 0)  # no clipboard format
        class_name, at = ansi_string(data, at + 4)
        self.assertEqual(class_name, "SoundRec")
        self.assertEqual(at, len(data))

    def test_ole_stream_is_that_of_an_embedded_object(self):
        for chapter in (0, 21):
            self.assertEqual(self.stream(chapter, "\x01Ole"), EMBEDDED_OLE)

    def presentation_metafile(self, chapter):
        data = self.stream(chapter, "\x02OlePres000")
        (marker, clipboard_format, target_device, aspect, lindex, _advf, _reserved, width, height,
         size) = struct.unpack_from("<IIIIiIIIII", data)
        self.assertEqual((marker, clipboard_format), (0xFFFFFFFF, 3))  # CF_METAFILEPICT
        self.assertEqual(target_device, 4)  # none
        self.assertEqual(aspect, 1)  # DVASPECT_CONTENT
        self.assertEqual(lindex, -1)
        self.assertEqual((width, height), (846, 846))
        self.assertEqual(size, len(data) - 40)
        metafile = data[40:]
        kind, header_words, version, total_words = struct.unpack_from("<HHHI", metafile)
        self.assertEqual((kind, header_words, version), (1, 9, 0x0300))
        self.assertEqual(total_words * 2, len(metafile))
        return metafile

    def test_every_object_carries_the_same_presentation(self):
        first = self.presentation_metafile(0)
        for chapter in self.objects:
            with self.subTest(chapter=chapter):
                self.assertEqual(self.presentation_metafile(chapter), first)

    def test_libwmf_finds_the_speaker_picture_in_the_metafile(self):
        wmf = os.path.join(self.work.name, "presentation.wmf")
        with open(wmf, "wb") as f:
            f.write(self.presentation_metafile(3))
        svg = os.path.join(self.work.name, "presentation.svg")
        subprocess.run(["wmf2svg", "-o", svg, wmf], check=True, stdout=subprocess.DEVNULL)
        # wmf2svg writes each bitmap it draws beside the drawing.
        with open(svg) as f:
            self.assertEqual(f.read().count("<image "), 1)
        width, height, pixels = rgb_pixels(os.path.join(self.work.name, "presentation-1.png"))
        self.assertEqual((width, height), (32, 32))
        self.assertEqual([pixels[y * 32:(y + 1) * 32] for y in range(32)], speaker_pixels())

    def test_libwmf_renders_a_yellow_loudspeaker_on_white(self):
        wmf = os.path.join(self.work.name, "render.wmf")
        with open(wmf, "wb") as f:
            f.write(self.presentation_metafile(3))
        png = os.path.join(self.work.name, "render.png")
        subprocess.run(["wmf2gd", "-o", png, wmf], check=True, stdout=subprocess.DEVNULL)
        width, height, pixels = rgb_pixels(png)
        self.assertEqual(width, height)  # the square picture fills the square extent

        def share(colour, region=lambda x, y: True):
            chosen = [p for i, p in enumerate(pixels) if region(i % width, i // width)]
            return sum(p == colour for p in chosen) / len(chosen)

        # The picture's own colours, exactly, where the render is not smoothing an edge.
        self.assertGreater(share((255, 255, 255)), 0.5)  # the white ground
        self.assertGreater(share((255, 255, 0)), 0.02)  # the lit half of the loudspeaker
        self.assertGreater(share((191, 191, 0)), 0.02)  # its shaded half
        # Upright and facing right: the body in the left 60 %, lit above and shaded below, and
        # only the grey sound lines to its right.
        left = lambda x, y: x < width * 0.6
        self.assertEqual(share((255, 255, 0), lambda x, y: not left(x, y)), 0)
        self.assertGreater(share((255, 255, 0), lambda x, y: left(x, y) and y < height / 2),
                           5 * share((255, 255, 0), lambda x, y: left(x, y) and y >= height / 2))
        self.assertGreater(share((191, 191, 0), lambda x, y: left(x, y) and y >= height / 2),
                           5 * share((191, 191, 0), lambda x, y: left(x, y) and y < height / 2))
        # Beyond the smoothed edges, the render is made of the picture's colours.
        self.assertGreater(sum(p in SPEAKER_COLOURS for p in pixels) / len(pixels), 0.7)

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
