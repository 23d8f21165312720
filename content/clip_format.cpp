// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/clip_format.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "content/byte_reader.h"
#include "content/byte_writer.h"

namespace nadrasil {
namespace {

// The 10 decoder bytes begin right after the 2-byte extra format size at 36 and end at 48, where
// "fact" starts. So they cover the samples per block, encode options and super block align fields
// of the table below.
inline constexpr std::size_t DecoderConfigOffset = 38;

// How a header field is judged, and what is written there.
enum class Rule {
  Tag,          // four fixed characters
  Fixed,        // the same number in every clip
  // For a one-block clip of 68 + 64 = 132 bytes, this is 124.
  RiffSize,     // file length - 8
  // For 132 bytes this is 64, one block; a 68-byte file has no block and is refused.
  DataSize,     // file length - 68, whole 64-byte blocks, at least one
  // One block gives 512 and two give 1024.
  SampleCount,  // 512 x blocks
};

// Only Fixed fields read `value`, and only Tag fields read `tag`. The other rules work out their
// number from the file length.
struct HeaderField {
  std::size_t offset;
  int size;
  std::string_view name;
  Rule rule;
  std::uint32_t value = 0;
  std::string_view tag = {};
};

// The header in file order. The sample count is checked last, because it depends on the block
// count that the data size gives.
// clang-format off
inline constexpr std::array<HeaderField, 20> HeaderFields{{
    {0, 4, "RIFF chunk id", Rule::Tag, 0, "RIFF"},
    {4, 4, "RIFF size", Rule::RiffSize},
    {8, 4, "form type", Rule::Tag, 0, "WAVE"},
    {12, 4, "format chunk id", Rule::Tag, 0, "fmt "},
    {16, 4, "format chunk size", Rule::Fixed, 28},
    {20, 2, "format tag", Rule::Fixed, 0x0161},  // WMA v2
    {22, 2, "channel count", Rule::Fixed, ClipChannels},
    {24, 4, "samples per second", Rule::Fixed, ClipSampleRate},
    {28, 4, "average bytes per second", Rule::Fixed, ClipBytesPerSecond},
    {32, 2, "block align", Rule::Fixed, ClipBlockBytes},
    {34, 2, "bits per sample", Rule::Fixed, 16},
    {36, 2, "extra format size", Rule::Fixed, ClipDecoderConfigBytes},
    {38, 4, "samples per block", Rule::Fixed, ClipBlockSamples},
    {42, 2, "encode options", Rule::Fixed, 0},  // LSP envelope, no bit reservoir, fixed blocks
    {44, 4, "super block align", Rule::Fixed, ClipBlockBytes},
    {48, 4, "fact chunk id", Rule::Tag, 0, "fact"},
    {52, 4, "fact chunk size", Rule::Fixed, 4},
    {56, 4, "sample count", Rule::SampleCount},
    {60, 4, "data chunk id", Rule::Tag, 0, "data"},
    {64, 4, "data chunk size", Rule::DataSize},
}};
// clang-format on

constexpr bool FieldsTileTheHeader() {
  // Keeps the running end of the fields so far. Each field must start there, and each tag must be
  // four characters; 0+4, 4+4, … 64+4 must end at exactly 68.
  std::size_t next = 0;
  for (const HeaderField& field : HeaderFields) {
    if (field.offset != next || (field.rule == Rule::Tag && field.tag.size() != 4)) return false;
    next += std::size_t(field.size);
  }
  return next == ClipHeaderBytes;
}
static_assert(FieldsTileTheHeader(), "the fields must cover the header, in order, without gaps");

// Only the sample count qualifies, so ParseClip's second pass checks that one field.
constexpr bool ChecksLast(Rule rule) { return rule == Rule::SampleCount; }

// Shows four bytes as text, with anything unprintable as a hex escape.
std::string Printable(Bytes bytes) {
  // Quotes and backslashes are escaped too, so the quoted text cannot be misread; a zero byte
  // shows as \x00.
  std::string text = "\"";
  for (std::uint8_t byte : bytes) {
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      text += char(byte);
    } else {
      // Five characters hold a backslash, x, two hex digits and the terminator.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    }
  }
  return text + "\"";
}

// Because it never returns, each case in Check can reject and fall through to its break without
// further guarding.
[[noreturn]] void Reject(const HeaderField& field, const std::string& found,
                         const std::string& expected) {
  throw ContentError("recitation clip: " + std::string(field.name) + " at offset " +
                     std::to_string(field.offset) + " is " + found + ", expected " + expected);
}

// The length-derived values assume at least 68 bytes, which ParseClip ensures before any call;
// otherwise the subtraction would wrap.
void Check(const HeaderField& field, const ByteReader& clip) {
  const std::size_t length = clip.size();
  const std::size_t dataBytes = length - ClipHeaderBytes;
  const std::size_t blocks = dataBytes / ClipBlockBytes;
  // Read for every rule, Tag included, though tags compare bytes instead; every field lies inside
  // the 68 bytes already known to be there.
  const std::uint32_t found = clip.Unsigned(field.offset, std::size_t(field.size));
  switch (field.rule) {
    case Rule::Tag:
      if (!clip.HasTag(field.offset, field.tag))
        Reject(field, Printable(clip.Slice(field.offset, 4)), "\"" + std::string(field.tag) + "\"");
      break;
    case Rule::Fixed:
      if (found != field.value) Reject(field, std::to_string(found), std::to_string(field.value));
      break;
    case Rule::RiffSize:
      if (found != length - 8)
        Reject(field, std::to_string(found), std::to_string(length - 8) + " (file length - 8)");
      break;
    case Rule::DataSize:
      // Equality is tested first, then whole blocks. A 100-byte file holding 32 passes the first
      // test but fails the second, as 32 is not a multiple of 64.
      if (found != dataBytes)
        Reject(field, std::to_string(found),
               std::to_string(dataBytes) +
                   " (file length - 68; the file is cut short or has bytes after the data)");
      if (dataBytes % ClipBlockBytes != 0 || blocks == 0)
        Reject(field, std::to_string(found), "a non-zero multiple of 64 (whole 64-byte blocks)");
      break;
    // Trusts `blocks` only because the second pass runs after DataSize has passed.
    case Rule::SampleCount:
      if (found != blocks * ClipBlockSamples)
        Reject(field, std::to_string(found),
               std::to_string(blocks * ClipBlockSamples) + " (512 x " + std::to_string(blocks) +
                   " blocks)");
      break;
  }
}

}  // namespace

// Two passes over the table, so the first wrong field in file order is the one reported, except
// that the sample count waits until the block count is known to be right.
ClipLayout ParseClip(Bytes clip) {
  const std::size_t length = clip.size();
  // Tested before any subtraction from the length, so length - 68 and length - 8 cannot wrap.
  if (length < ClipHeaderBytes)
    throw ContentError("recitation clip: file is " + std::to_string(length) +
                       " bytes long, shorter than its " + std::to_string(ClipHeaderBytes) +
                       "-byte header");
  // The RIFF size field holds 32 bits, so a longer file could never match it.
  if (length - 8 > 0xFFFFFFFFu)
    throw ContentError("recitation clip: file is too long for a RIFF file");
  const ByteReader reader(clip);
  for (const HeaderField& field : HeaderFields)
    if (!ChecksLast(field.rule)) Check(field, reader);
  for (const HeaderField& field : HeaderFields)
    if (ChecksLast(field.rule)) Check(field, reader);
  const std::size_t dataBytes = length - ClipHeaderBytes;
  // Both spans point into the caller's bytes, which must outlive the returned layout.
  return {int(dataBytes / ClipBlockBytes), clip.subspan(ClipHeaderBytes, dataBytes),
          clip.subspan(DecoderConfigOffset, ClipDecoderConfigBytes)};
}

// Built from the same table in the same order, so whatever ParseClip accepts this writes. The RIFF
// size is 60 + dataBytes, which is the file length minus 8 once 68 + dataBytes follow. For 2
// blocks: 128 data bytes, a RIFF size of 188 and 1024 samples. ParseClip accepts the result plus
// its data only for blocks of at least one.
std::vector<std::uint8_t> ClipHeader(int blocks) {
  const std::uint32_t dataBytes = std::uint32_t(blocks) * ClipBlockBytes;
  std::vector<std::uint8_t> header;
  // The header is always exactly 68 bytes, so a single allocation suffices.
  header.reserve(ClipHeaderBytes);
  ByteWriter out(header);
  for (const HeaderField& field : HeaderFields) {
    switch (field.rule) {
      case Rule::Tag:
        out.Text(field.tag);
        break;
      case Rule::Fixed:
        out.Unsigned(field.value, field.size);
        break;
      case Rule::RiffSize:
        out.Unsigned(std::uint32_t(ClipHeaderBytes - 8) + dataBytes, field.size);
        break;
      case Rule::DataSize:
        out.Unsigned(dataBytes, field.size);
        break;
      case Rule::SampleCount:
        out.Unsigned(std::uint32_t(blocks) * ClipBlockSamples, field.size);
        break;
    }
  }
  return header;
}

}  // namespace nadrasil
