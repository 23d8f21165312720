// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/object_form/ole_streams.h"

#include <cstdio>

#include "content/byte_reader.h"
#include "tools/object_form/le_writer.h"
#include "tools/object_form/object_form_error.h"

namespace nadrasil::tools {
namespace {

// A clipboard-format field: either nothing, a standard format number after a marker, or the
// name of a registered format.
inline constexpr std::uint32_t NoClipboardFormat = 0;
inline constexpr std::uint32_t StandardFormatMarker = 0xFFFFFFFF;
inline constexpr std::uint32_t MacFormatMarker = 0xFFFFFFFE;
inline constexpr std::uint32_t MetafilePictFormat = 3;  // CF_METAFILEPICT

inline constexpr std::size_t CompObjHeaderBytes = 28;
inline constexpr std::uint32_t OleVersion = 0x02000001;
inline constexpr std::size_t OleStreamBytes = 20;

inline constexpr std::uint32_t ContentAspect = 1;     // DVASPECT_CONTENT
inline constexpr std::uint32_t AnyPart = 0xFFFFFFFF;  // lindex -1: the whole object
inline constexpr std::uint32_t NoTargetDevice = 4;    // the size field alone

std::string Hex(std::uint32_t value) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

[[noreturn]] void Refuse(std::string_view stream, const std::string& what) {
  throw ObjectFormError(PrintableName(stream) + ": " + what);
}

// Reads the fields of one stream in order, failing with the stream's and the field's names.
class FieldReader {
 public:
  FieldReader(std::string_view stream, Bytes bytes) : stream_(stream), bytes_(bytes) {}

  std::uint32_t U32(std::string_view field) {
    Need(field, 4);
    const std::uint32_t value = ByteReader(bytes_).U32(at_);
    at_ += 4;
    return value;
  }
  Bytes Take(std::string_view field, std::size_t size) {
    Need(field, size);
    const Bytes taken = bytes_.subspan(at_, size);
    at_ += size;
    return taken;
  }
  std::size_t left() const { return bytes_.size() - at_; }
  [[noreturn]] void Fail(const std::string& what) const { Refuse(stream_, what); }

 private:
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
  const std::uint32_t length = in.U32(std::string(field) + "'s length");
  if (length == 0) return {};
  const Bytes text = in.Take(field, length);
  if (text.back() != 0) in.Fail(std::string(field) + " does not end with a zero byte");
  return std::string(text.begin(), text.end() - 1);
}

void WriteAnsiString(LeWriter& out, std::string_view text) {
  out.U32(static_cast<std::uint32_t>(text.size() + 1));
  out.Append({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  out.Append(std::vector<std::uint8_t>{0});
}

}  // namespace

std::vector<std::uint8_t> CompObjStream(const ClassId& classId, const CompObjNames& names) {
  LeWriter out;
  // Readers ignore the header; these are the values commonly found there.
  out.U32(0xFFFE0001).U32(0x00000A03).U32(0xFFFFFFFF).Append(classId);
  WriteAnsiString(out, names.userType);
  out.U32(NoClipboardFormat);
  WriteAnsiString(out, names.className);
  return out.Take();
}

CompObjNames ReadCompObjStream(Bytes stream) {
  FieldReader in(CompObjStreamName, stream);
  in.Take("header", CompObjHeaderBytes);  // its fields carry nothing a reader may rely on
  CompObjNames names;
  names.userType = ReadAnsiString(in, "user type");
  const std::uint32_t marker = in.U32("clipboard format");
  if (marker == StandardFormatMarker || marker == MacFormatMarker)
    in.U32("clipboard format number");
  else if (marker != NoClipboardFormat)
    in.Take("clipboard format name", marker);
  // The class name is optional in the format; what follows it (Unicode copies of the names) is
  // left alone.
  if (in.left() > 0) names.className = ReadAnsiString(in, "class name");
  return names;
}

std::vector<std::uint8_t> EmbeddedOleStream() {
  // Version, flags (0: embedded), link update option, reserved, moniker stream size.
  return LeWriter().U32(OleVersion).U32(0).U32(0).U32(0).U32(0).Take();
}

void CheckEmbeddedOleStream(Bytes stream) {
  if (stream.size() != OleStreamBytes)
    Refuse(OleStreamName, "is " + std::to_string(stream.size()) + " bytes, not " +
                              std::to_string(OleStreamBytes) + " (an embedded object's)");
  FieldReader in(OleStreamName, stream);
  if (const std::uint32_t version = in.U32("version"); version != OleVersion)
    Refuse(OleStreamName, "version is " + Hex(version) + ", not " + Hex(OleVersion));
  if (const std::uint32_t flags = in.U32("flags"); flags != 0)
    Refuse(OleStreamName, "flags are " + Hex(flags) + ", not 0 (an embedded object)" +
                              ((flags & 1) != 0 ? "; the object is linked" : ""));
  for (const std::string_view field :
       {"link update option", "reserved field", "moniker stream size"}) {
    if (const std::uint32_t value = in.U32(field); value != 0)
      Refuse(OleStreamName, std::string(field) + " is " + Hex(value) + ", not 0");
  }
}

std::vector<std::uint8_t> NativeDataStream(Bytes data) {
  return LeWriter().U32(static_cast<std::uint32_t>(data.size())).Append(data).Take();
}

Bytes ReadNativeDataStream(Bytes stream) {
  FieldReader in(NativeDataStreamName, stream);
  const std::uint32_t count = in.U32("byte count");
  if (count > in.left())
    Refuse(NativeDataStreamName, "byte count " + std::to_string(count) +
                                     " runs past the stream's end (" + std::to_string(in.left()) +
                                     " bytes follow the count)");
  const Bytes data = in.Take("data", count);
  if (in.left() != 0)
    Refuse(NativeDataStreamName, std::to_string(in.left()) + " bytes follow the " +
                                     std::to_string(count) + " counted ones");
  return data;
}

std::vector<std::uint8_t> MetafilePresentationStream(Bytes metafile, int widthHimetric,
                                                     int heightHimetric) {
  return LeWriter()
      .U32(StandardFormatMarker)
      .U32(MetafilePictFormat)
      .U32(NoTargetDevice)
      .U32(ContentAspect)
      .U32(AnyPart)
      .U32(0)  // advise flags: a hint for the host's cache
      .U32(0)  // reserved
      .U32(static_cast<std::uint32_t>(widthHimetric))
      .U32(static_cast<std::uint32_t>(heightHimetric))
      .U32(static_cast<std::uint32_t>(metafile.size()))
      .Append(metafile)
      .Take();
}

}  // namespace nadrasil::tools
