// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/byte_reader.h"
#include "content/decoders.h"
#include "content/picture_sizes.h"

namespace nadrasil {
namespace {

constexpr std::size_t HeaderSize = 6;
constexpr std::size_t EntrySize = 16;
constexpr std::uint32_t InfoHeaderSize = 40;

// Rows of a device-independent bitmap are padded to whole 32-bit words.
std::size_t RowStride(int width, int bitsPerPixel) {
  return (static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32 * 4;
}

// One image: a 40-byte info header whose height counts colour and mask together, a 16-colour
// palette, the 4-bit colour rows and the 1-bit mask rows, both bottom to top.
IconImage DecodeIconBitmap(Bytes bitmap, int index) {
  const ByteReader in(bitmap);
  const std::string which = "icon image " + std::to_string(index + 1) + ": ";
  if (in.U32(0) != InfoHeaderSize) throw ContentError(which + "header is not 40 bytes");
  const int width = in.I32(4);
  const int doubledHeight = in.I32(8);
  if (width <= 0 || width > LargestIconSide || doubledHeight <= 0 ||
      doubledHeight > 2 * LargestIconSide || doubledHeight % 2)
    throw ContentError(which + "is " + std::to_string(width) + "x" +
                       std::to_string(doubledHeight / 2) +
                       ", not a size an icon image may have (1 to " +
                       std::to_string(LargestIconSide) + " pixels a side)");
  if (in.U16(14) != 4) throw ContentError(which + "is not 4 bits per pixel");
  if (in.U32(16) != 0) throw ContentError(which + "is compressed");
  const int height = doubledHeight / 2;

  constexpr std::size_t PaletteOffset = InfoHeaderSize;
  const std::size_t colourOffset = PaletteOffset + 16 * 4;
  const std::size_t colourStride = RowStride(width, 4);
  const std::size_t maskOffset = colourOffset + colourStride * height;
  const std::size_t maskStride = RowStride(width, 1);
  in.Slice(maskOffset, maskStride * height);  // the whole bitmap is there

  IconImage icon;
  icon.image.width = width;
  icon.image.height = height;
  icon.image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  icon.transparent.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const int storedRow = height - 1 - y;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t pair = in.U8(colourOffset + storedRow * colourStride + x / 2);
      const int colour = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
      const std::size_t entry = PaletteOffset + colour * 4;  // blue, green, red, reserved
      const std::size_t pixel = (static_cast<std::size_t>(y) * width + x);
      icon.image.pixels[pixel * 3] = in.U8(entry + 2);
      icon.image.pixels[pixel * 3 + 1] = in.U8(entry + 1);
      icon.image.pixels[pixel * 3 + 2] = in.U8(entry);
      const std::uint8_t maskByte = in.U8(maskOffset + storedRow * maskStride + x / 8);
      icon.transparent[pixel] = (maskByte >> (7 - x % 8)) & 1;
    }
  }
  return icon;
}

}  // namespace

std::vector<IconImage> DecodeIco(Bytes ico) {
  const ByteReader in(ico);
  if (in.U16(0) != 0 || in.U16(2) != 1) throw ContentError("not an ICO file");
  const int count = in.U16(4);
  if (count == 0) throw ContentError("ICO file holds no image");
  // Checked before the loop: every entry may point at the same bitmap, so the work grows with
  // the count, not with the file.
  if (count > WindowIconImageCount)
    throw ContentError("ICO file lists " + std::to_string(count) + " images, more than the " +
                       std::to_string(WindowIconImageCount) + " an icon has");
  std::vector<IconImage> images;
  for (int i = 0; i < count; ++i) {
    const std::size_t entry = HeaderSize + i * EntrySize;
    const std::uint32_t size = in.U32(entry + 8);
    const std::uint32_t offset = in.U32(entry + 12);
    images.push_back(DecodeIconBitmap(in.Slice(offset, size), i));
  }
  return images;
}

}  // namespace nadrasil
