// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/object_form/picture_metafile.h"

#include <algorithm>
#include <initializer_list>

#include "content/byte_writer.h"

namespace nadrasil::tools {
namespace {

// Record functions.
inline constexpr std::uint16_t MetaEof = 0x0000;
inline constexpr std::uint16_t MetaSetWindowOrg = 0x020B;
inline constexpr std::uint16_t MetaSetWindowExt = 0x020C;
inline constexpr std::uint16_t MetaStretchDib = 0x0F43;

inline constexpr std::uint32_t SourceCopy = 0x00CC0020;  // SRCCOPY: the bitmap covers what is below
inline constexpr std::uint16_t RgbColours = 0;           // DIB_RGB_COLORS

inline constexpr std::uint16_t MemoryMetafile = 1;
inline constexpr std::uint16_t HeaderWords = 9;
inline constexpr std::uint16_t MetafileVersion = 0x0300;  // the version that carries bitmaps

// One record: its size in 16-bit words, its function, then its parameters, which always make
// whole words.
std::vector<std::uint8_t> Record(std::uint16_t function, Bytes parameters) {
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  out.U32(static_cast<std::uint32_t>(3 + parameters.size() / 2));
  out.U16(function);
  out.Append(parameters);
  return bytes;
}

std::vector<std::uint8_t> Words(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  for (const int value : values) out.U16(static_cast<std::uint16_t>(value));
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> PictureMetafile(Bytes dib, int width, int height, int extentX,
                                          int extentY) {
  // StretchDIBits' parameters come last to first: raster operation, colour usage, source height,
  // width, y, x, destination height, width, y, x, then the bitmap.
  std::vector<std::uint8_t> stretch;
  ByteWriter out(stretch);
  out.U32(SourceCopy);
  out.U16(RgbColours);
  out.Append(Words({height, width, 0, 0, extentY, extentX, 0, 0}));
  out.Append(dib);
  if (stretch.size() % 2 != 0) out.U8(0);

  const std::vector<std::vector<std::uint8_t>> records = {
      Record(MetaSetWindowOrg, Words({0, 0})),
      Record(MetaSetWindowExt, Words({extentY, extentX})),
      Record(MetaStretchDib, stretch),
      Record(MetaEof, {}),
  };
  std::size_t words = HeaderWords, largest = 0;
  for (const auto& record : records) {
    words += record.size() / 2;
    largest = std::max(largest, record.size() / 2);
  }
  std::vector<std::uint8_t> metafile;
  ByteWriter header(metafile);
  header.U16(MemoryMetafile);
  header.U16(HeaderWords);
  header.U16(MetafileVersion);
  header.U32(static_cast<std::uint32_t>(words));
  header.U16(0);  // no objects (pens, brushes) are created
  header.U32(static_cast<std::uint32_t>(largest));
  header.U16(0);  // unused
  for (const auto& record : records) header.Append(record);
  return metafile;
}

}  // namespace nadrasil::tools
