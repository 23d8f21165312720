// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/object_form/picture_metafile.h"

#include <algorithm>
#include <initializer_list>

#include "tools/object_form/le_writer.h"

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

// One record: its size in 16-bit words, its function, 16-bit parameters, then raw bytes (of even
// length, as every record is a whole number of words).
std::vector<std::uint8_t> Record(std::uint16_t function, std::initializer_list<std::int16_t> words,
                                 Bytes tail = {}) {
  LeWriter body;
  for (const std::int16_t word : words) body.I16(word);
  body.Append(tail);
  if (body.size() % 2 != 0) body.Append(std::vector<std::uint8_t>{0});
  const std::size_t size = body.size();
  return LeWriter()
      .U32(static_cast<std::uint32_t>(3 + size / 2))
      .U16(function)
      .Append(body.Take())
      .Take();
}

}  // namespace

std::vector<std::uint8_t> PictureMetafile(Bytes dib, int width, int height, int extentX,
                                          int extentY) {
  const auto word = [](int value) { return static_cast<std::int16_t>(value); };
  // StretchDIBits' parameters come last to first: raster operation, colour usage, source height,
  // width, y, x, destination height, width, y, x.
  LeWriter stretch;
  stretch.U32(SourceCopy).U16(RgbColours);
  for (const int value : {height, width, 0, 0, extentY, extentX, 0, 0}) stretch.I16(word(value));
  stretch.Append(dib);
  const std::vector<std::uint8_t> stretchBody = stretch.Take();

  const std::vector<std::vector<std::uint8_t>> records = {
      Record(MetaSetWindowOrg, {0, 0}),
      Record(MetaSetWindowExt, {word(extentY), word(extentX)}),
      Record(MetaStretchDib, {}, stretchBody),
      Record(MetaEof, {}),
  };
  std::size_t words = HeaderWords, largest = 0;
  for (const auto& record : records) {
    words += record.size() / 2;
    largest = std::max(largest, record.size() / 2);
  }
  LeWriter out;
  out.U16(MemoryMetafile).U16(HeaderWords).U16(MetafileVersion);
  out.U32(static_cast<std::uint32_t>(words));
  out.U16(0);  // no objects (pens, brushes) are created
  out.U32(static_cast<std::uint32_t>(largest));
  out.U16(0);  // unused
  for (const auto& record : records) out.Append(record);
  return out.Take();
}

}  // namespace nadrasil::tools
