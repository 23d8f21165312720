// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/object_form/ole_streams.h"

#include <cstdio>
#include <initializer_list>

#include "content/byte_reader.h"
#include "content/byte_writer.h"
#include "tools/object_form/object_form_error.h"

namespace nadrasil::tools {
namespace {

// A clipboard-format field: either nothing, a standard format number after a marker, or the
// name of a registered format.
inline constexpr std::uint32_t NoClipboardFormat = 0;
// Either marker is followed by a 32-bit format number; any other nonzero value is the byte length
// of a format name.
inline constexpr std::uint32_t StandardFormatMarker = 0xFFFFFFFF;
inline constexpr std::uint32_t MacFormatMarker = 0xFFFFFFFE;
// The format number written into the presentation stream.
inline constexpr std::uint32_t MetafilePictFormat = 3;  // CF_METAFILEPICT

// Three 32-bit numbers and a 16-byte class id: 12 + 16 = 28 bytes, as CompObjStream writes them.
inline constexpr std::size_t CompObjHeaderBytes = 28;
inline constexpr std::uint32_t OleVersion = 0x02000001;
// Five 32-bit fields, 5 * 4 = 20 bytes.
inline constexpr std::size_t OleStreamBytes = 20;

inline constexpr std::uint32_t ContentAspect = 1;     // DVASPECT_CONTENT
inline constexpr std::uint32_t AnyPart = 0xFFFFFFFF;  // lindex -1: the whole object
inline constexpr std::uint32_t NoTargetDevice = 4;    // the size field alone

// "0x", eight uppercase hex digits and the terminating zero fill the 11 chars exactly, as in
// "0x02000001".
std::string Hex(std::uint32_t value) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// Every refusal in this file ends here, the stream's name made printable in front of the message.
[[noreturn]] void Refuse(std::string_view stream, const std::string& what) {
  throw ObjectFormError(PrintableName(stream) + ": " + what);
}

// Reads the fields of one stream in order, failing with the stream's and the field's names.
class FieldReader {
 public:
  // Keeps views of both the stream's name and its bytes, so both must outlive the reader.
  FieldReader(std::string_view stream, Bytes bytes) : stream_(stream), bytes_(bytes) {}

  std::uint32_t U32(std::string_view field) {
    Need(field, 4);
    const std::uint32_t value = ByteReader(bytes_).U32(at_);
    at_ += 4;
    return value;
  }
  // Returns a view into the stream's bytes, not a copy.
  Bytes Take(std::string_view field, std::size_t size) {
    Need(field, size);
    const Bytes taken = bytes_.subspan(at_, size);
    at_ += size;
    return taken;
  }
  std::size_t left() const { return bytes_.size() - at_; }
  [[noreturn]] void Fail(const std::string& what) const { Refuse(stream_, what); }

 private:
  // Compares `size` with what is left rather than adding it to at_, so a huge size cannot overflow
  // the sum.
  void Need(std::string_view field, std::size_t size) const {
    if (size > left())
      Fail(std::string(field) + " needs " + std::to_string(size) + " bytes at offset " +
           std::to_string(at_) + ", but the stream has " + std::to_string(left()) + " left");
  }

  std::string_view stream_;
  Bytes bytes_;
  std::size_t at_ = 0;
};

// A length (the terminating zero included) followed by that many bytes of text.
std::string ReadAnsiString(FieldReader& in, std::string_view field) {
  // The length counts the terminating zero: "SoundRec" is stored as 9, then its 8 letters and a
  // zero.
  const std::uint32_t length = in.U32(std::string(field) + "'s length");
  // A zero length gives an empty string and reads no text.
  if (length == 0) return {};
  const Bytes text = in.Take(field, length);
  if (text.back() != 0) in.Fail(std::string(field) + " does not end with a zero byte");
  // Drops only the final zero; zero bytes earlier in the text are kept.
  return std::string(text.begin(), text.end() - 1);
}

void WriteAnsiString(ByteWriter& out, std::string_view text) {
  // size + 1 covers the zero written after the text, matching what ReadAnsiString expects.
  out.U32(static_cast<std::uint32_t>(text.size() + 1));
  out.Text(text);
  out.U8(0);
}

// Each value takes 4 bytes through ByteWriter, so three values make 12 bytes.
std::vector<std::uint8_t> Numbers(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  for (const std::uint32_t value : values) out.U32(value);
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> CompObjStream(const ClassId& classId, const CompObjNames& names) {
  // Readers ignore the header; these are the values commonly found there.
  std::vector<std::uint8_t> bytes = Numbers({0xFFFE0001, 0x00000A03, 0xFFFFFFFF});
  ByteWriter out(bytes);
  out.Append(classId);
  WriteAnsiString(out, names.userType);
  // With no clipboard format, a reader reads neither a format number nor a name.
  out.U32(NoClipboardFormat);
  WriteAnsiString(out, names.className);
  return bytes;
}

CompObjNames ReadCompObjStream(Bytes stream) {
  FieldReader in(CompObjStreamName, stream);
  // Skipped whole, so a header shorter than 28 bytes is still refused.
  in.Take("header", CompObjHeaderBytes);  // its fields carry nothing a reader may rely on
  CompObjNames names;
  names.userType = ReadAnsiString(in, "user type");
  const std::uint32_t marker = in.U32("clipboard format");
  // A marker is followed by one 32-bit number; any other nonzero value is the length of a name,
  // which is skipped.
  if (marker == StandardFormatMarker || marker == MacFormatMarker)
    in.U32("clipboard format number");
  else if (marker != NoClipboardFormat)
    in.Take("clipboard format name", marker);
  // The class name is optional in the format; what follows it (Unicode copies of the names) is
  // left alone.
  if (in.left() > 0) names.className = ReadAnsiString(in, "class name");
  return names;
}

// 20 bytes, all zero except the version, which is the form CheckEmbeddedOleStream accepts.
std::vector<std::uint8_t> EmbeddedOleStream() {
  // Version, flags (0: embedded), link update option, reserved, moniker stream size.
  return Numbers({OleVersion, 0, 0, 0, 0});
}

void CheckEmbeddedOleStream(Bytes stream) {
  // The size is checked first, so none of the five field reads can run short.
  if (stream.size() != OleStreamBytes)
    Refuse(OleStreamName, "is " + std::to_string(stream.size()) + " bytes, not " +
                              std::to_string(OleStreamBytes) + " (an embedded object's)");
  FieldReader in(OleStreamName, stream);
  if (const std::uint32_t version = in.U32("version"); version != OleVersion)
    Refuse(OleStreamName, "version is " + Hex(version) + ", not " + Hex(OleVersion));
  if (const std::uint32_t flags = in.U32("flags"); flags != 0)
    Refuse(OleStreamName, "flags are " + Hex(flags) + ", not 0 (an embedded object)" +
                              ((flags & 1) != 0 ? "; the object is linked" : ""));
  // The remaining three fields must all be zero.
  for (const std::string_view field :
       {"link update option", "reserved field", "moniker stream size"}) {
    if (const std::uint32_t value = in.U32(field); value != 0)
      Refuse(OleStreamName, std::string(field) + " is " + Hex(value) + ", not 0");
  }
}

std::vector<std::uint8_t> NativeDataStream(Bytes data) {
  // A 32-bit byte count comes first, then the data itself.
  std::vector<std::uint8_t> bytes = Numbers({static_cast<std::uint32_t>(data.size())});
  ByteWriter(bytes).Append(data);
  return bytes;
}

Bytes ReadNativeDataStream(Bytes stream) {
  FieldReader in(NativeDataStreamName, stream);
  const std::uint32_t count = in.U32("byte count");
  // Checked before Take so that the message gives the count and the bytes actually left.
  if (count > in.left())
    Refuse(NativeDataStreamName, "byte count " + std::to_string(count) +
                                     " runs past the stream's end (" + std::to_string(in.left()) +
                                     " bytes follow the count)");
  const Bytes data = in.Take("data", count);
  // Trailing bytes are refused, so the stream must be exactly 4 + count bytes.
  if (in.left() != 0)
    Refuse(NativeDataStreamName, std::to_string(in.left()) + " bytes follow the " +
                                     std::to_string(count) + " counted ones");
  return data;
}

std::vector<std::uint8_t> MetafilePresentationStream(Bytes metafile, int widthHimetric,
                                                     int heightHimetric) {
  // Ten 32-bit fields, 40 bytes, with the metafile's size last, then the metafile itself.
  std::vector<std::uint8_t> bytes = Numbers({
      StandardFormatMarker,
      MetafilePictFormat,
      NoTargetDevice,
      ContentAspect,
      AnyPart,
      0,  // advise flags: a hint for the host's cache
      0,  // reserved
      static_cast<std::uint32_t>(widthHimetric),
      static_cast<std::uint32_t>(heightHimetric),
      static_cast<std::uint32_t>(metafile.size()),
  });
  ByteWriter(bytes).Append(metafile);
  return bytes;
}

}  // namespace nadrasil::tools
