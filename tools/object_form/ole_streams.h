// SPDX-License-Identifier: GPL-3.0-or-later
// The small streams inside an embedded object's storage, as the OLE data structures lay them out:
// each is written here and, where the reader needs it, read back with every field checked.
// Readers throw ObjectFormError naming the stream and the field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/asset_id.h"
#include "tools/object_form/compound_file.h"

namespace nadrasil::tools {

// The streams' names; each starts with a control character, 1 or 2.
inline constexpr std::string_view CompObjStreamName = "\1CompObj";
inline constexpr std::string_view OleStreamName = "\1Ole";
inline constexpr std::string_view NativeDataStreamName = "\1Ole10Native";
inline constexpr std::string_view PresentationStreamName = "\2OlePres000";

// "\1CompObj": what kind of object the storage holds.
struct CompObjNames {
  std::string userType;   // shown to people, e.g. "Wave Sound"
  std::string className;  // the programmatic name, e.g. "SoundRec"
};
std::vector<std::uint8_t> CompObjStream(const ClassId& classId, const CompObjNames& names);
CompObjNames ReadCompObjStream(Bytes stream);

// "\1Ole": 20 bytes that mark the object as embedded rather than linked.
std::vector<std::uint8_t> EmbeddedOleStream();
void CheckEmbeddedOleStream(Bytes stream);

// "\1Ole10Native": the object's own data after a 32-bit byte count.
std::vector<std::uint8_t> NativeDataStream(Bytes data);
Bytes ReadNativeDataStream(Bytes stream);  // the counted bytes, within `stream`

// "\2OlePres000" and its siblings: a picture a host can show without the object's application,
// here a Windows metafile for the content aspect. The extent is in hundredths of a millimetre.
std::vector<std::uint8_t> MetafilePresentationStream(Bytes metafile, int widthHimetric,
                                                     int heightHimetric);

}  // namespace nadrasil::tools
