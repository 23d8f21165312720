// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstdint>
#include <vector>

#include "content/asset_id.h"
#include "content/byte_writer.h"
#include "content/picture_palettes.h"
#include "tools/standins/generators.h"
#include "tools/standins/icon_art.h"
#include "tools/standins/picture_files.h"

namespace nadrasil::tools {
namespace {

using ByteVector = std::vector<std::uint8_t>;

using Colour = Rgb;

constexpr std::uint8_t BlackIndex = 0, WhiteIndex = 15;

struct SpeakerColour {
  char letter;
  Colour colour;
};
// The art's letters for the speaker picture's colours, in the order the colours are listed.
constexpr std::array<SpeakerColour, 6> SpeakerLetters{{
    {SpeakerWhite, SpeakerColours[0]},
    {SpeakerYellow, SpeakerColours[1]},
    {SpeakerDarkYellow, SpeakerColours[2]},
    {SpeakerSilver, SpeakerColours[3]},
    {SpeakerGrey, SpeakerColours[4]},
    {SpeakerBlack, SpeakerColours[5]},
}};
constexpr int IconSizes[] = {32, 16};  // the 32 x 32 image first
constexpr int IconDirectoryStart = 6, IconEntrySize = 16, InfoHeaderSize = 40;

void Put16(ByteVector& out, unsigned value) {
  ByteWriter(out).U16(static_cast<std::uint16_t>(value));
}

void Put32(ByteVector& out, std::uint32_t value) { ByteWriter(out).U32(value); }

int RowBytes(int width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

void PutInfoHeader(ByteVector& out, int width, int height, int bitsPerPixel,
                   std::uint32_t imageSize) {
  Put32(out, InfoHeaderSize);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));
  Put16(out, 1);  // planes
  Put16(out, static_cast<unsigned>(bitsPerPixel));
  Put32(out, 0);  // BI_RGB
  Put32(out, imageSize);
  Put32(out, 0);  // pixels per metre, x and y
  Put32(out, 0);
  Put32(out, 0);  // colours used: all the bit depth allows
  Put32(out, 0);  // colours important
}

// One icon image: header (height counts the colour image and the mask), palette, 4-bit colour
// rows and 1-bit mask rows, both bottom-up. Transparent pixels are black in the colour image so
// that the screen shows through unchanged.
ByteVector IconImage(const PixelArt& art) {
  const int colourRow = RowBytes(art.width, 4), maskRow = RowBytes(art.width, 1);
  ByteVector out;
  PutInfoHeader(out, art.width, 2 * art.height, 4,
                static_cast<std::uint32_t>((colourRow + maskRow) * art.height));
  for (const Colour& c : StandardPalette) out.insert(out.end(), {c.blue, c.green, c.red, 0});
  for (int y = art.height - 1; y >= 0; --y) {
    ByteVector row(static_cast<std::size_t>(colourRow), 0);
    for (int x = 0; x < art.width; ++x) {
      const std::uint8_t index = art.At(x, y) == IconWhite ? WhiteIndex : BlackIndex;
      row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  for (int y = art.height - 1; y >= 0; --y) {
    ByteVector row(static_cast<std::size_t>(maskRow), 0);
    for (int x = 0; x < art.width; ++x)
      if (art.At(x, y) == IconClear) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

ByteVector WindowIcon() {
  std::vector<ByteVector> images;
  for (const int size : IconSizes) images.push_back(IconImage(WindowIconArt(size)));
  ByteVector out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // type: icon
  Put16(out, static_cast<unsigned>(images.size()));
  std::uint32_t offset =
      IconDirectoryStart + IconEntrySize * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    out.push_back(static_cast<std::uint8_t>(IconSizes[i]));  // width
    out.push_back(static_cast<std::uint8_t>(IconSizes[i]));  // height
    out.push_back(16);                                       // colours in the palette
    out.push_back(0);                                        // reserved
    Put16(out, 1);                                           // planes
    Put16(out, 4);                                           // bits per pixel
    Put32(out, static_cast<std::uint32_t>(images[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const ByteVector& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

Colour SpeakerColourOf(char letter) {
  for (const SpeakerColour& entry : SpeakerLetters)
    if (entry.letter == letter) return entry.colour;
  return SpeakerLetters.front().colour;
}

// A 24-bit bottom-up bitmap without a file header; the image size field is filled in (3,072).
ByteVector SpeakerBitmap() {
  const PixelArt art = SpeakerArt();
  const int row = RowBytes(art.width, 24);
  ByteVector out;
  PutInfoHeader(out, art.width, art.height, 24, static_cast<std::uint32_t>(row * art.height));
  for (int y = art.height - 1; y >= 0; --y) {
    for (int x = 0; x < art.width; ++x) {
      const Colour c = SpeakerColourOf(art.At(x, y));
      out.insert(out.end(), {c.blue, c.green, c.red});
    }
    out.resize(out.size() + static_cast<std::size_t>(row - 3 * art.width), 0);
  }
  return out;
}

}  // namespace

void GenerateIconAndSpeaker(const std::filesystem::path& assets) {
  WriteAssetFile(assets / AssetFileName({AssetKind::WindowIcon}), WindowIcon());
  WriteAssetFile(assets / AssetFileName({AssetKind::SpeakerPicture}), SpeakerBitmap());
}

}  // namespace nadrasil::tools
