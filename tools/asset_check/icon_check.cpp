// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <string>

#include "content/byte_reader.h"
#include "content/decoders.h"
#include "content/picture_palettes.h"
#include "tools/asset_check/asset_check.h"

namespace nadrasil::tools {
namespace {

// Both files have a fixed layout, so once their length is right every field sits at a known
// offset: nothing is read through an offset taken from the file.

std::uint32_t Little16(Bytes bytes, std::size_t at) { return ByteReader(bytes).U16(at); }
std::uint32_t Little32(Bytes bytes, std::size_t at) { return ByteReader(bytes).U32(at); }
std::int32_t LittleSigned32(Bytes bytes, std::size_t at) { return ByteReader(bytes).I32(at); }

using Colour = Rgb;

std::string Describe(Colour c) {
  return "RGB(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
         std::to_string(c.blue) + ")";
}

std::string Position(int x, int y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// --- Window icon ---------------------------------------------------------------------------

constexpr std::size_t IconFileSize = 1078;
// The 40-byte bitmap info header begins each icon image and the speaker picture. In the icon
// images, the palette follows it directly.
constexpr std::size_t InfoHeaderSize = 40;
constexpr int PaletteEntries = int(StandardPalette.size());

struct IconLayout {
  int size;  // width and height in pixels
  std::uint32_t bytes;
  std::uint32_t offset;
};
// The 32x32 image is 40 header bytes, plus 64 palette bytes, plus 32 rows of 16 colour and 4 mask
// bytes, which is 744. It starts at 6 + 2 × 16 = 38. The 16x16 image is 40 + 64 + 16 × (8 + 4) =
// 296, starting at 38 + 744 = 782. 782 + 296 = 1078, the whole file.
constexpr std::array<IconLayout, 2> IconImages{{{32, 744, 38}, {16, 296, 782}}};

constexpr Colour Black{0, 0, 0}, White{255, 255, 255};

// Rounds a row's bits up to a multiple of 4 bytes. For example, 16 pixels at 1 bit is 16 bits,
// which rounds to 4 bytes, and 16 pixels at 4 bits is 64 bits, which rounds to 8.
int RowBytes(int width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

std::string EntryName(std::size_t index) { return "directory entry " + std::to_string(index + 1); }
std::string ImageName(const IconLayout& image) {
  return "the " + std::to_string(image.size) + "x" + std::to_string(image.size) + " image";
}

// The 6-byte header holds reserved, type and count. The 16-byte directory entries start at offsets
// 6 and 22.
void CheckIconDirectory(Bytes ico, Violations& violations) {
  if (Little16(ico, 0) != 0 || Little16(ico, 2) != 1 || Little16(ico, 4) != 2)
    violations.push_back("has header (reserved " + std::to_string(Little16(ico, 0)) + ", type " +
                         std::to_string(Little16(ico, 2)) + ", count " +
                         std::to_string(Little16(ico, 4)) + "); it must be (0, 1, 2)");
  // When the two entries are swapped, that fact is reported alone instead of a mismatch for every
  // field of both entries.
  if (ico[6] == 16 && ico[22] == 32) {
    violations.push_back("lists the 16x16 image first; the 32x32 image must come first");
    return;
  }
  for (std::size_t i = 0; i < IconImages.size(); ++i) {
    const IconLayout& want = IconImages[i];
    const std::size_t entry = 6 + 16 * i;
    const std::string name = EntryName(i);
    if (ico[entry] != want.size || ico[entry + 1] != want.size)
      violations.push_back(name + " is " + std::to_string(ico[entry]) + "x" +
                           std::to_string(ico[entry + 1]) + "; it must be " +
                           std::to_string(want.size) + "x" + std::to_string(want.size));
    // In an entry, byte 2 is the colour count and byte 3 is reserved, followed by 16-bit planes
    // and bit count. Planes of 0 or 1 and a bit count of 0 or 4 are accepted.
    const std::uint32_t colours = ico[entry + 2], planes = Little16(ico, entry + 4),
                        bits = Little16(ico, entry + 6);
    if (colours != 16 || ico[entry + 3] != 0 || planes > 1 || (bits != 0 && bits != 4))
      violations.push_back(name + " has " + std::to_string(colours) + " colours, " +
                           std::to_string(planes) + " plane(s), " + std::to_string(bits) +
                           " bits per pixel; it must be a 16-colour, 4-bit image");
    if (Little32(ico, entry + 8) != want.bytes)
      violations.push_back(name + " gives " + std::to_string(Little32(ico, entry + 8)) +
                           " bytes; " + ImageName(want) + " takes " + std::to_string(want.bytes));
    if (Little32(ico, entry + 12) != want.offset)
      violations.push_back(name + " starts at byte " + std::to_string(Little32(ico, entry + 12)) +
                           "; " + ImageName(want) + " must start at byte " +
                           std::to_string(want.offset));
  }
}

void CheckIconImage(Bytes ico, const IconLayout& layout, bool pixelsReadable,
                    Violations& violations) {
  // The offsets come from IconImages, not from the file, and the size check has already passed, so
  // this subspan lies inside the 1078 bytes.
  const Bytes image = ico.subspan(layout.offset, layout.bytes);
  const std::string name = ImageName(layout);
  const int size = layout.size;
  const std::uint32_t colourRow = RowBytes(size, 4), maskRow = RowBytes(size, 1);
  const std::uint32_t pixelBytes = (colourRow + maskRow) * size;
  // The height is twice the size because it covers the colour rows and the mask rows. The
  // image-size field may be 0 or exact, and the colours-used field may be 0 or the full palette.
  const bool headerOk = Little32(image, 0) == InfoHeaderSize && LittleSigned32(image, 4) == size &&
                        LittleSigned32(image, 8) == 2 * size && Little16(image, 12) == 1 &&
                        Little16(image, 14) == 4 && Little32(image, 16) == 0 &&
                        (Little32(image, 20) == 0 || Little32(image, 20) == pixelBytes) &&
                        (Little32(image, 32) == 0 || Little32(image, 32) == PaletteEntries);
  // With a wrong header, the palette and pixel checks are skipped.
  if (!headerOk) {
    violations.push_back(
        name + " has a bitmap header of " + std::to_string(Little32(image, 4)) + "x" +
        std::to_string(LittleSigned32(image, 8)) + ", " + std::to_string(Little16(image, 14)) +
        " bits, compression " + std::to_string(Little32(image, 16)) +
        "; it must be a 40-byte header for " + std::to_string(size) + "x" +
        std::to_string(2 * size) + " (colour and mask), 1 plane, 4 bits, uncompressed");
    return;
  }
  for (int i = 0; i < PaletteEntries; ++i) {
    const std::size_t at = InfoHeaderSize + 4 * i;
    // Each palette entry is stored as blue, green, red, reserved, so the bytes are read in reverse
    // order.
    const Colour entry{image[at + 2], image[at + 1], image[at]};
    if (entry != StandardPalette[i])
      violations.push_back(name + " has palette entry " + std::to_string(i) + " " +
                           Describe(entry) + "; the standard 16-colour palette has " +
                           Describe(StandardPalette[i]));
  }
  // The palette is checked even when the directory is wrong, since it sits at a fixed offset. The
  // pixels are read through DecodeIco, which goes through the directory.
  if (!pixelsReadable) return;
  // The pixels as the reader sees them, through the decoder that the reader uses.
  IconImage decoded;
  try {
    // The image is picked by address: the first IconLayout is image 0 and the other is image 1.
    // This works because CheckWindowIcon passes elements of IconImages by reference.
    decoded = DecodeIco(ico).at(&layout == &IconImages.front() ? 0 : 1);
  } catch (const std::exception& error) {
    violations.push_back(name + " cannot be decoded: " + error.what());
    return;
  }
  // clear counts transparent pixels, foreign counts visible pixels that are neither black nor
  // white, and shining counts transparent pixels that are not black. Only the first pixel of each
  // kind is described.
  int foreign = 0, shining = 0, clear = 0;
  std::string firstForeign, firstShining;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Colour colour = decoded.image.PixelAt(x, y);
      if (decoded.IsTransparent(x, y)) {
        ++clear;
        // The screen is XORed with the colour under a set mask bit: anything but black inverts it.
        if (colour != Black && shining++ == 0)
          firstShining = Describe(colour) + " at " + Position(x, y);
      } else if (colour != Black && colour != White && foreign++ == 0) {
        firstForeign = Describe(colour) + " at " + Position(x, y);
      }
    }
  }
  if (foreign)
    violations.push_back(name + " has " + std::to_string(foreign) +
                         " visible pixel(s) neither black nor white, first " + firstForeign);
  if (shining)
    violations.push_back(name + " has " + std::to_string(shining) +
                         " transparent pixel(s) whose colour is not black, first " + firstShining +
                         "; they would invert the screen behind the icon");
  // Together with the next check, this requires some transparent pixels and some visible ones.
  if (clear == 0)
    violations.push_back(name + " has no transparent pixel; its surroundings must be transparent");
  if (clear == size * size) violations.push_back(name + " is transparent everywhere");
}

// --- Speaker picture -----------------------------------------------------------------------

constexpr int SpeakerSize = 32;
// A row is 3 × 32 = 96 bytes, already a multiple of 4, for 3072 bytes in all.
constexpr std::size_t SpeakerPixelBytes = 3 * SpeakerSize * SpeakerSize;  // rows need no padding

}  // namespace

// The size is checked first so that every fixed offset read afterwards lies inside the file. A
// wrong size is reported as the only violation.
Violations CheckWindowIcon(Bytes ico) {
  if (ico.size() != IconFileSize)
    return {
        "is " + std::to_string(ico.size()) +
        " bytes; it must be 1,078 (a header, two directory entries, a 744-byte 32x32 image and a "
        "296-byte 16x16 image)"};
  Violations violations;
  CheckIconDirectory(ico, violations);
  // The pixels are read through the directory, as the reader reads them, once it is right.
  const bool pixelsReadable = violations.empty();
  for (const IconLayout& image : IconImages) CheckIconImage(ico, image, pixelsReadable, violations);
  return violations;
}

// 40 + 3072 = 3112 bytes. A positive height of 32 means the rows run bottom-up, and the
// colours-used field must be 0 because there is no palette.
Violations CheckSpeakerPicture(Bytes dib) {
  if (dib.size() != InfoHeaderSize + SpeakerPixelBytes)
    return {"is " + std::to_string(dib.size()) +
            " bytes; it must be 3,112 (a 40-byte header and 3,072 bytes of pixels)"};
  Violations violations;
  const bool headerOk =
      Little32(dib, 0) == InfoHeaderSize && LittleSigned32(dib, 4) == SpeakerSize &&
      LittleSigned32(dib, 8) == SpeakerSize && Little16(dib, 12) == 1 && Little16(dib, 14) == 24 &&
      Little32(dib, 16) == 0 &&
      (Little32(dib, 20) == 0 || Little32(dib, 20) == SpeakerPixelBytes) && Little32(dib, 32) == 0;
  if (!headerOk) {
    violations.push_back(
        "has a bitmap header of " + std::to_string(LittleSigned32(dib, 4)) + "x" +
        std::to_string(LittleSigned32(dib, 8)) + ", " + std::to_string(Little16(dib, 14)) +
        " bits, compression " + std::to_string(Little32(dib, 16)) +
        "; it must be a 40-byte header for 32x32, bottom-up, 1 plane, 24 bits, uncompressed");
    return violations;
  }
  RgbImage decoded;
  try {
    decoded = DecodeDib24(dib);
  } catch (const std::exception& error) {
    violations.push_back(std::string("cannot be decoded: ") + error.what());
    return violations;
  }
  int foreign = 0;
  std::string first;
  for (int y = 0; y < decoded.height; ++y)
    for (int x = 0; x < decoded.width; ++x) {
      const Colour colour = decoded.PixelAt(x, y);
      // Each pixel whose colour is not in SpeakerColours counts as foreign. Only the first one met
      // in the scan is described.
      const bool allowed =
          std::find(SpeakerColours.begin(), SpeakerColours.end(), colour) != SpeakerColours.end();
      if (!allowed && foreign++ == 0) first = Describe(colour) + " at " + Position(x, y);
    }
  if (foreign)
    violations.push_back("has " + std::to_string(foreign) +
                         " pixel(s) outside its six colours, first " + first);
  return violations;
}

}  // namespace nadrasil::tools
