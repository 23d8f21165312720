// SPDX-License-Identifier: GPL-3.0-or-later
// Small pictures in the stored formats, written here from the formats' documentation, so that a
// test knows every pixel of what it decodes or checks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "content/byte_writer.h"
#include "content/images.h"

namespace nadrasil::testing {

// The standard 16-colour palette that 4-bit icons use, written out here rather than taken from
// content/picture_palettes.h, so that a wrong entry there shows in the tests.
// clang-format off
inline constexpr std::array<Rgb, 16> StandardPalette{{
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128}, {0, 128, 128},
    {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255},
    {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};
// clang-format on
inline constexpr int PaletteBlack = 0, PaletteWhite = 15;

// A device-independent bitmap's 40-byte info header.
inline void WriteInfoHeader(ByteWriter& out, int width, int storedHeight, int bitsPerPixel) {
  out.U32(40);
  out.I32(width);
  out.I32(storedHeight);  // positive: rows bottom to top
  out.U16(1);             // planes
  out.U16(static_cast<std::uint16_t>(bitsPerPixel));
  for (int field = 0; field < 6; ++field) out.U32(0);  // no compression, sizes and counts unset
}

// An uncompressed 24-bit bitmap without its file header, as the speaker picture is stored: the
// info header, then the rows from the bottom one up, each pixel blue, green, red, each row padded
// to whole 32-bit words with `padding`.
inline std::vector<std::uint8_t> Dib24(int width, int height,
                                       const std::function<Rgb(int x, int y)>& pixel,
                                       std::uint8_t padding = 0) {
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  WriteInfoHeader(out, width, height, 24);
  const int rowBytes = width * 3, stride = (rowBytes + 3) / 4 * 4;
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = pixel(x, y);
      out.U8(c.blue);
      out.U8(c.green);
      out.U8(c.red);
    }
    for (int pad = rowBytes; pad < stride; ++pad) out.U8(padding);
  }
  return bytes;
}

// One square image of an ICO file: 4-bit colour indices over a 16-colour palette, and a mask bit
// per pixel that is set where the pixel is transparent.
struct IconPicture {
  int size;
  std::function<int(int x, int y)> colourIndex;
  std::function<bool(int x, int y)> transparent;
  std::array<Rgb, 16> palette = StandardPalette;
};

// Bytes of one icon image: the info header (its height counts colour and mask rows), the palette
// (blue, green, red, reserved), the colour rows and the mask rows, both bottom to top.
inline std::vector<std::uint8_t> IconBitmap(const IconPicture& picture) {
  const int size = picture.size;
  const int colourStride = (size * 4 + 31) / 32 * 4, maskStride = (size + 31) / 32 * 4;
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  WriteInfoHeader(out, size, 2 * size, 4);
  for (const Rgb& c : picture.palette) {
    out.U8(c.blue);
    out.U8(c.green);
    out.U8(c.red);
    out.U8(0);
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(colourStride, 0);
    for (int x = 0; x < size; ++x)
      row[x / 2] |= static_cast<std::uint8_t>(picture.colourIndex(x, y) << (x % 2 == 0 ? 4 : 0));
    out.Append(row);
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(maskStride, 0);
    for (int x = 0; x < size; ++x)
      if (picture.transparent(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.Append(row);
  }
  return bytes;
}

// An ICO file: a 6-byte header, a 16-byte directory entry per image, then the images in order.
inline std::vector<std::uint8_t> Ico(std::span<const IconPicture> pictures) {
  std::vector<std::vector<std::uint8_t>> bitmaps;
  for (const IconPicture& picture : pictures) bitmaps.push_back(IconBitmap(picture));
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  out.U16(0);
  out.U16(1);  // an icon
  out.U16(static_cast<std::uint16_t>(pictures.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pictures.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    out.U8(static_cast<std::uint8_t>(pictures[i].size));
    out.U8(static_cast<std::uint8_t>(pictures[i].size));
    out.U8(16);  // colours
    out.U8(0);
    out.U16(1);  // planes
    out.U16(4);  // bits per pixel
    out.U32(static_cast<std::uint32_t>(bitmaps[i].size()));
    out.U32(offset);
    offset += static_cast<std::uint32_t>(bitmaps[i].size());
  }
  for (const auto& bitmap : bitmaps) out.Append(bitmap);
  return bytes;
}

// A window icon as the book's must be: a 32x32 and then a 16x16 image in black and white, with a
// transparent ring two pixels wide and black under every transparent pixel. The page inside is
// white with black lines of writing on every fourth row, and its top-left quarter is black, so
// that a picture turned upside down or mirrored differs.
inline bool FixtureIconTransparent(int size, int x, int y) {
  return x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
}
inline int FixtureIconColour(int size, int x, int y) {
  if (FixtureIconTransparent(size, x, y)) return PaletteBlack;
  if (x < size / 2 && y < size / 2) return PaletteBlack;
  return y % 4 == 3 ? PaletteBlack : PaletteWhite;
}
inline std::vector<std::uint8_t> FixtureWindowIcon() {
  std::vector<IconPicture> pictures;
  for (int size : {32, 16})
    pictures.push_back({size, [size](int x, int y) { return FixtureIconColour(size, x, y); },
                        [size](int x, int y) { return FixtureIconTransparent(size, x, y); }});
  return Ico(pictures);
}

// A speaker picture as the book's must be: 32x32 in its six colours, white but for a yellow top
// row, a black left column and a grey pixel at the bottom right.
inline constexpr Rgb SpeakerWhite{255, 255, 255}, SpeakerYellow{255, 255, 0}, SpeakerBlack{0, 0, 0},
    SpeakerGrey{128, 128, 128};
inline Rgb FixtureSpeakerPixel(int x, int y) {
  if (x == 31 && y == 31) return SpeakerGrey;
  if (x == 0) return SpeakerBlack;
  if (y == 0) return SpeakerYellow;
  return SpeakerWhite;
}
inline std::vector<std::uint8_t> FixtureSpeakerPicture() {
  return Dib24(32, 32, FixtureSpeakerPixel);
}

}  // namespace nadrasil::testing
