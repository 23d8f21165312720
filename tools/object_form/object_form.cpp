// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/object_form/object_form.h"

#include <array>
#include <string>

#include "content/content_error.h"
#include "content/decoders.h"
#include "tools/asset_check/asset_check.h"
#include "tools/object_form/compound_file.h"
#include "tools/object_form/ole_streams.h"
#include "tools/object_form/picture_metafile.h"

namespace nadrasil::tools {
namespace {

// 0003000D-0000-0000-C000-000000000046, the class of sound recorder objects, as stored.
inline constexpr ClassId SoundObjectClass = {0x0D, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// The user type and class name that unwrap requires in the CompObj stream and that wrap writes
// there.
const CompObjNames SoundObjectNames = {"Wave Sound", "SoundRec"};

// The speaker picture's natural size, 8.46 mm square: about 32 pixels at 96 dots per inch.
inline constexpr int PictureExtentHimetric = 846;

// As class ids are written: the first three fields little-endian, the last eight bytes as they are.
std::string ClassIdText(const ClassId& id) {
  // Byte indexes in printed order, -1 meaning a hyphen: 3 to 0 for the first field, 5 and 4, then
  // 7 and 6, then 8 and 9 and 10 to 15 as stored. The stored 0D 00 03 00 thus prints as 0003000D.
  static constexpr std::array<int, 20> Order = {3,  2, 1, 0,  -1, 5,  4,  -1, 7,  6,
                                                -1, 8, 9, -1, 10, 11, 12, 13, 14, 15};
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  for (const int index : Order) {
    if (index < 0) {
      text += '-';
    } else {
      // High nibble first, so 0x0D prints as "0D".
      text += Digits[id[index] >> 4];
      text += Digits[id[index] & 15];
    }
  }
  return text;
}

// An absent stream becomes an error naming it; a stream that is present but unreadable fails
// inside Stream.
std::vector<std::uint8_t> RequireStream(const CompoundFileReader& file, std::string_view name) {
  std::optional<std::vector<std::uint8_t>> stream = file.Stream(name);
  if (!stream) throw ObjectFormError(PrintableName(name) + ": the stream is missing");
  return std::move(*stream);
}

// The comparison is exact and case-sensitive; a mismatch names the field with both values.
void RequireName(std::string_view field, const std::string& found, const std::string& wanted) {
  if (found != wanted)
    throw ObjectFormError(PrintableName(CompObjStreamName) + ": " + std::string(field) + " is \"" +
                          found + "\", not \"" + wanted + "\"");
}

// The clip check, every rule but the chapter's length (the object does not say its chapter).
void RequireClip(std::string_view where, Bytes riffWave) {
  // A ContentError from the check becomes a one-item violation list, so both paths end in the same
  // ObjectFormError, which reports only the first violation.
  Violations violations;
  try {
    violations = CheckClipFormat(riffWave);
  } catch (const ContentError& error) {
    violations = {error.what()};
  }
  if (!violations.empty())
    throw ObjectFormError(std::string(where) +
                          ": the clip fails the clip check: " + violations.front());
}

}  // namespace

// Checks run in order: class id, CompObj names, the Ole stream, then the native data; the first
// problem found throws.
std::vector<std::uint8_t> UnwrapSoundObject(Bytes object) {
  const CompoundFileReader file(object);
  if (const ClassId id = file.RootClassId(); id != SoundObjectClass)
    throw ObjectFormError("root storage: class id is " + ClassIdText(id) + ", not " +
                          ClassIdText(SoundObjectClass));

  const CompObjNames names = ReadCompObjStream(RequireStream(file, CompObjStreamName));
  RequireName("user type", names.userType, SoundObjectNames.userType);
  RequireName("class name", names.className, SoundObjectNames.className);
  CheckEmbeddedOleStream(RequireStream(file, OleStreamName));

  const std::vector<std::uint8_t> native = RequireStream(file, NativeDataStreamName);
  // `clip` is a view into `native`, so the return copies it out while `native` still exists.
  const Bytes clip = ReadNativeDataStream(native);
  RequireClip(PrintableName(NativeDataStreamName), clip);
  return {clip.begin(), clip.end()};
}

std::vector<std::uint8_t> WrapSoundObject(Bytes riffWave, Bytes speakerPicture) {
  // Both inputs are checked before any stream is built, so a bad clip or picture produces nothing.
  RequireClip("clip", riffWave);
  if (const Violations violations = CheckSpeakerPicture(speakerPicture); !violations.empty())
    throw ObjectFormError("speaker picture: " + violations.front());
  // Decoded only for its width and height, which the metafile needs.
  const RgbImage picture = DecodeDib24(speakerPicture);

  const std::vector<std::uint8_t> compObj = CompObjStream(SoundObjectClass, SoundObjectNames);
  const std::vector<std::uint8_t> ole = EmbeddedOleStream();
  const std::vector<std::uint8_t> native = NativeDataStream(riffWave);
  // The picture is 846 himetric square both inside the metafile and in the presentation header.
  const std::vector<std::uint8_t> presentation =
      MetafilePresentationStream(PictureMetafile(speakerPicture, picture.width, picture.height,
                                                 PictureExtentHimetric, PictureExtentHimetric),
                                 PictureExtentHimetric, PictureExtentHimetric);
  // WriteCompoundFile receives the streams in this order.
  const std::array<NamedStream, 4> streams = {{
      {std::string(CompObjStreamName), compObj},
      {std::string(OleStreamName), ole},
      {std::string(NativeDataStreamName), native},
      {std::string(PresentationStreamName), presentation},
  }};
  return WriteCompoundFile(SoundObjectClass, streams);
}

}  // namespace nadrasil::tools
