// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <cstdlib>
#include <optional>
#include <string>

#include <jpeglib.h>

#include "content/jpeg_error_trap.h"
#include "tools/asset_check/asset_check.h"

namespace nadrasil::tools {
namespace {

// The text that the description in the embedded ICC profile's 'desc' tag must equal exactly.
// CheckHeaderFacts compares it with what ProfileDescription returns.
constexpr char RequiredProfile[] = "sRGB IEC61966-2.1";
// Caps the per-component arrays in JpegFacts. A file with more components still reports its true
// count in `components`, but only the first four have their ids and sampling recorded and checked.
constexpr int MaxComponentsReported = 4;

// What libjpeg found in the file. Plain data only: an error longjmps out of the reading code.
struct JpegFacts {
  // Set only once jpeg_read_header has returned. CheckJpeg runs the rule checks only when it is
  // true, because otherwise the other fields still hold the zeros of value-initialization.
  bool headerRead;
  int width, height, precision, components;
  J_COLOR_SPACE colourSpace;
  // Indexed like libjpeg's comp_info, for at most MaxComponentsReported entries.
  int componentIds[MaxComponentsReported];
  // The horizontal factor is at [i][0] and the vertical one at [i][1].
  int sampling[MaxComponentsReported][2];
  bool jfif;
  int jfifMajor, jfifMinor, densityUnit, xDensity, yDensity;
  bool adobe;
  int adobeTransform;
  // Null when there is no profile. CheckJpeg frees it on every path, including when the header was
  // never read, so it has to start out null.
  JOCTET* icc;  // malloc'd by libjpeg
  // Byte count of `icc`; ProfileDescription parses only within this length.
  unsigned iccLength;
};

// Runs inside ReadHeader's setjmp frame, right after jpeg_read_header, because the cinfo fields it
// copies are filled only once the header has been parsed.
void ReadHeaderFacts(jpeg_decompress_struct& cinfo, JpegFacts& facts) {
  facts.headerRead = true;
  facts.width = static_cast<int>(cinfo.image_width);
  facts.height = static_cast<int>(cinfo.image_height);
  facts.precision = cinfo.data_precision;
  facts.components = cinfo.num_components;
  facts.colourSpace = cinfo.jpeg_color_space;
  // Capped at both counts. A five-component file records components 0 to 3 only.
  for (int i = 0; i < cinfo.num_components && i < MaxComponentsReported; ++i) {
    facts.componentIds[i] = cinfo.comp_info[i].component_id;
    facts.sampling[i][0] = cinfo.comp_info[i].h_samp_factor;
    facts.sampling[i][1] = cinfo.comp_info[i].v_samp_factor;
  }
  // The JFIF version and density mean something only with this marker, so CheckHeaderFacts reads
  // them only when it is set.
  facts.jfif = cinfo.saw_JFIF_marker;
  facts.jfifMajor = cinfo.JFIF_major_version;
  facts.jfifMinor = cinfo.JFIF_minor_version;
  facts.densityUnit = cinfo.density_unit;
  facts.xDensity = cinfo.X_density;
  facts.yDensity = cinfo.Y_density;
  facts.adobe = cinfo.saw_Adobe_marker;
  facts.adobeTransform = cinfo.Adobe_transform;
  // Assembles the APP2 chunks saved in ReadHeader. On false the pointer is reset, so the null test
  // in CheckHeaderFacts and the final free both see no profile.
  if (!jpeg_read_icc_profile(&cinfo, &facts.icc, &facts.iccLength)) facts.icc = nullptr;
}

// libjpeg leaves a fatal error by longjmp. The libjpeg object and the trap live in the caller's
// frame, and each function that calls setjmp holds nothing with a destructor, so the jump crosses
// only libjpeg's frames and leaves nothing to clean up.
bool ReadHeader(JpegDecompression& in, Bytes jpeg, JpegFacts& facts) {
  // setjmp returns 0 on the first pass. A nonzero return means libjpeg's error handling jumped
  // back here; the failure then shows through in.trap, which CheckJpeg reads.
  if (setjmp(in.trap.escape)) return false;
  jpeg_create_decompress(&in.info);
  jpeg_mem_src(&in.info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  // Must be called before jpeg_read_header, or libjpeg discards these markers and
  // jpeg_read_icc_profile finds nothing. 0xFFFF keeps each marker whole.
  jpeg_save_markers(&in.info, JPEG_APP0 + 2, 0xFFFF);  // ICC profile chunks
  // TRUE makes a tables-only stream an error rather than an accepted header.
  jpeg_read_header(&in.info, TRUE);
  ReadHeaderFacts(in.info, facts);
  return true;
}

// Decodes every scanline, so that damage anywhere in the file shows.
bool DecodeRows(JpegDecompression& in) {
  // This needs its own setjmp, because ReadHeader has returned and its jump buffer may no longer
  // be used.
  if (setjmp(in.trap.escape)) return false;
  // Set before jpeg_start_decompress, which fixes output_components from it. That value sizes the
  // row buffer below.
  in.info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&in.info);
  // The buffer lives in libjpeg's image pool, so nothing here frees it. It holds one row of
  // output_width * output_components samples, e.g. 640 * 3 = 1920.
  JSAMPARRAY row =
      (*in.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&in.info), JPOOL_IMAGE,
                                   in.info.output_width * in.info.output_components, 1);
  while (in.info.output_scanline < in.info.output_height) jpeg_read_scanlines(&in.info, row, 1);
  // Reads on past the last row to the end of the image.
  jpeg_finish_decompress(&in.info);
  return true;
}

// Reads the header and, for a baseline picture no larger than the one wanted, every row. Larger
// or progressive pictures break a rule already; decoding them would only cost time and memory
// that a forged header can make as large as it likes.
void Inspect(Bytes jpeg, JpegFacts& facts, JpegDecompression& in, int width, int height) {
  // A failed header leaves facts.headerRead false and skips decoding.
  if (!ReadHeader(in, jpeg, facts)) return;
  // For example, if 800x600 is wanted, a header claiming 1600x1200 is not decoded, and the size
  // rule reports it instead.
  const bool small = facts.width <= width && facts.height <= height;
  // The bool result is dropped on purpose; a decoding failure is seen through the trap.
  if (small && !in.info.progressive_mode) DecodeRows(in);
}

// The start-of-frame marker says how the picture is coded; libjpeg does not report it directly.
std::optional<std::uint8_t> FrameMarker(Bytes jpeg) {
  // Each step expects a marker's 0xFF at `at`, so any stray byte between segments ends the search
  // with no frame.
  std::size_t at = 2;  // after SOI
  // at + 1 < size keeps the marker byte in range.
  while (at + 1 < jpeg.size()) {
    if (jpeg[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = jpeg[at + 1];
    // Padding 0xFF bytes advance one at a time, so FF FF C0 is read as C0.
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // The three excluded codes in this range are not frame headers. The walk steps over them as
    // ordinary length-carrying segments.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return marker;
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // scan data or end before a frame
    // These markers stand alone with no length field, so only their two bytes are skipped.
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    // Both length bytes must be in range before they are read.
    if (at + 3 >= jpeg.size()) return std::nullopt;
    // The big-endian length counts its own two bytes but not the marker, hence the extra 2. For
    // example, FF E0 00 10 moves `at` by 2 + 16 = 18.
    at += 2 + (static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3]);
  }
  return std::nullopt;
}

// One entry per frame-header marker that FrameMarker can return.
struct FrameKind {
  std::uint8_t marker;
  const char* description;  // empty for the one that is allowed
};
// Covers every marker FrameMarker treats as a frame. Only 0xC0, whose description is empty, passes
// without a violation.
constexpr std::array<FrameKind, 13> FrameKinds{{
    {0xC0, ""},
    {0xC1, "is extended sequential"},
    {0xC2, "is progressive"},
    {0xC3, "is lossless"},
    {0xC5, "is differential sequential"},
    {0xC6, "is differential progressive"},
    {0xC7, "is differential lossless"},
    {0xC9, "is extended sequential with arithmetic coding"},
    {0xCA, "is progressive with arithmetic coding"},
    {0xCB, "is lossless with arithmetic coding"},
    {0xCD, "is differential sequential with arithmetic coding"},
    {0xCE, "is differential progressive with arithmetic coding"},
    {0xCF, "is differential lossless with arithmetic coding"},
}};

// Runs only after libjpeg read the header. A missing frame here therefore means the byte walk
// stopped early, for example on a stray byte between segments.
void CheckFrameKind(Bytes jpeg, Violations& violations) {
  const std::optional<std::uint8_t> marker = FrameMarker(jpeg);
  if (!marker) {
    violations.push_back("has no frame header before its image data");
    return;
  }
  // *kind.description is nonzero only for a non-empty text. For example, C2 yields "is
  // progressive; it must be baseline sequential".
  for (const FrameKind& kind : FrameKinds)
    if (kind.marker == *marker && *kind.description)
      violations.push_back(std::string(kind.description) + "; it must be baseline sequential");
}

// Reads four bytes at `at` without a bounds check. Every caller first makes sure they lie inside
// the span.
std::uint32_t BigEndian32(Bytes bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 |
         static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The profile's 'desc' tag as text, from either the ICC v2 textDescriptionType or the v4
// multiLocalizedUnicodeType (first record; characters beyond ASCII become '?').
std::optional<std::string> ProfileDescription(Bytes icc) {
  // The tag count follows the 128-byte profile header. Each tag-table entry is 12 bytes:
  // signature, offset and size.
  constexpr std::size_t TagTable = 128, TagEntry = 12;
  if (icc.size() < TagTable + 4) return std::nullopt;
  const std::uint32_t tags = BigEndian32(icc, TagTable);
  // Division rather than multiplication keeps this from overflowing. For example, a 200-byte
  // profile allows at most (200 - 132) / 12 = 5 entries.
  if (tags > (icc.size() - TagTable - 4) / TagEntry) return std::nullopt;
  for (std::uint32_t i = 0; i < tags; ++i) {
    const std::size_t entry = TagTable + 4 + i * TagEntry;
    // Only the first 'desc' tag is examined; every branch below returns.
    if (BigEndian32(icc, entry) != 0x64657363) continue;  // 'desc'
    const std::size_t offset = BigEndian32(icc, entry + 4), size = BigEndian32(icc, entry + 8);
    // Written so that offset + size never overflows. Twelve bytes are the least needed to read the
    // type and the v2 count.
    if (offset > icc.size() || size > icc.size() - offset || size < 12) return std::nullopt;
    const Bytes tag = icc.subspan(offset, size);
    const std::uint32_t type = BigEndian32(tag, 0);
    std::string text;
    if (type == 0x64657363) {  // 'desc'
      // The v2 count is at byte 8 and includes the terminating NUL; the text starts at byte 12.
      const std::size_t count = BigEndian32(tag, 8);
      if (count > tag.size() - 12) return std::nullopt;
      // Stops at a NUL or after `count` bytes. For example, a count of 18 for the required profile
      // text yields its 17 characters.
      for (std::size_t k = 0; k < count && tag[12 + k] != 0; ++k)
        text += static_cast<char>(tag[12 + k]);
      return text;
    }
    // The record count is at byte 8, and the first record's length and offset (from the tag start)
    // are at 20 and 24. 28 bytes cover those fields.
    if (type == 0x6D6C7563 && tag.size() >= 28) {  // 'mluc'
      if (BigEndian32(tag, 8) == 0) return std::nullopt;
      const std::size_t length = BigEndian32(tag, 20), start = BigEndian32(tag, 24);
      if (start > tag.size() || length > tag.size() - start) return std::nullopt;
      for (std::size_t k = 0; k + 1 < length; k += 2) {
        const unsigned unit = static_cast<unsigned>(tag[start + k]) << 8 | tag[start + k + 1];
        text += unit < 0x80 ? static_cast<char>(unit) : '?';
      }
      return text;
    }
    // A 'desc' tag of any other type gives no text.
    return std::nullopt;
  }
  return std::nullopt;
}

// For example, Pair(640, 480) gives "640x480".
std::string Pair(int a, int b) { return std::to_string(a) + "x" + std::to_string(b); }

// Every failed rule adds its own violation without stopping, so one run lists everything wrong
// with the file.
void CheckHeaderFacts(const JpegFacts& facts, int width, int height, Violations& violations) {
  if (facts.width != width || facts.height != height)
    violations.push_back("is " + Pair(facts.width, facts.height) + " pixels; it must be " +
                         Pair(width, height));
  if (facts.precision != 8)
    violations.push_back("has " + std::to_string(facts.precision) +
                         "-bit samples; they must be 8-bit");
  // One message covers both the count and the colour space. A grayscale file, for example, reads
  // "has 1 component(s)".
  if (facts.components != 3 || facts.colourSpace != JCS_YCbCr)
    violations.push_back("has " + std::to_string(facts.components) +
                         " component(s) not coded as YCbCr; it must have three: Y, Cb and Cr");
  // Checks only the components recorded in facts.
  for (int i = 0; i < facts.components && i < MaxComponentsReported; ++i)
    if (facts.sampling[i][0] != 1 || facts.sampling[i][1] != 1)
      violations.push_back("has chroma subsampling " +
                           Pair(facts.sampling[i][0], facts.sampling[i][1]) + " on component " +
                           std::to_string(facts.componentIds[i]) + "; every component must be 1x1");
  if (!facts.jfif) {
    violations.push_back("has no JFIF marker; it must carry JFIF 1.02");
  } else {
    // Minor versions below 10 get a leading zero, so 1.1 prints as "1.01".
    if (facts.jfifMajor != 1 || facts.jfifMinor != 2)
      violations.push_back("has JFIF version " + std::to_string(facts.jfifMajor) + "." +
                           (facts.jfifMinor < 10 ? "0" : "") + std::to_string(facts.jfifMinor) +
                           "; it must be 1.02");
    if (facts.densityUnit != 1 || facts.xDensity != 72 || facts.yDensity != 72)
      violations.push_back("has density " + Pair(facts.xDensity, facts.yDensity) + " in unit " +
                           std::to_string(facts.densityUnit) +
                           "; it must be 72x72 dots per inch (unit 1)");
  }
  if (!facts.adobe)
    violations.push_back("has no Adobe marker; it must carry one declaring the YCbCr transform");
  else if (facts.adobeTransform != 1)
    violations.push_back("has Adobe transform " + std::to_string(facts.adobeTransform) +
                         "; it must be 1 (YCbCr)");
  // Null covers both a missing profile and one jpeg_read_icc_profile could not assemble.
  if (!facts.icc) {
    violations.push_back(std::string("has no embedded ICC profile; it must carry \"") +
                         RequiredProfile + "\"");
  } else {
    const std::optional<std::string> description =
        ProfileDescription(Bytes(facts.icc, facts.iccLength));
    // An empty optional never equals the string, so an unreadable profile is reported too, shown
    // as "(unreadable)".
    if (description != RequiredProfile)
      violations.push_back("has the ICC profile \"" + description.value_or("(unreadable)") +
                           "\"; it must be \"" + RequiredProfile + "\"");
  }
}

}  // namespace

// `facts{}` makes headerRead false and icc null. A file whose header fails therefore skips the
// rule checks, and the final free does nothing.
Violations CheckJpeg(Bytes jpeg, int width, int height) {
  JpegFacts facts{};
  JpegDecompression inspection;
  Inspect(jpeg, facts, inspection, width, height);
  Violations violations;
  // A file can fail after its header was read, so the decoding error and the rule violations can
  // appear together.
  if (inspection.trap.troubled)
    violations.push_back(std::string("is not a complete, decodable JPEG file (") +
                         inspection.trap.message + ")");
  if (facts.headerRead) {
    CheckFrameKind(jpeg, violations);
    CheckHeaderFacts(facts, width, height, violations);
  }
  // Reached on every path, including after an error jump out of DecodeRows.
  std::free(facts.icc);
  return violations;
}

}  // namespace nadrasil::tools
