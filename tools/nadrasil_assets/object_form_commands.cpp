// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/file_io/file_io.h"
#include "tools/nadrasil_assets/commands.h"
#include "tools/object_form/object_form.h"

namespace nadrasil::tools {

// The speaker picture (assets/speaker.dib), built into the tool.
std::span<const std::uint8_t> SpeakerPictureFile();

namespace {

// No clip, and no object that carries one, comes near this; anything larger is refused unread.
inline constexpr std::size_t MaxInputBytes = std::size_t{16} << 20;

// Reads IN, converts it and replaces OUT in one step, so a refused input leaves no output.
template <typename Convert>
int ConvertFile(const char* usage, std::span<const std::string_view> args, Convert convert) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: nadrasil-assets %s\n", usage);
    return 2;
  }
  const std::string in(args[0]);
  const std::vector<std::uint8_t> bytes = ReadFileBounded(in, MaxInputBytes);
  std::vector<std::uint8_t> result;
  try {
    result = convert(bytes);
  } catch (const ObjectFormError& error) {
    throw ObjectFormError(in + ": " + error.what());
  }
  WriteFileAtomically(std::string(args[1]), result);
  return 0;
}

}  // namespace

int RunUnwrap(std::span<const std::string_view> args) {
  return ConvertFile("unwrap OBJECT CLIP.wav", args,
                     [](Bytes object) { return UnwrapSoundObject(object); });
}

int RunWrap(std::span<const std::string_view> args) {
  return ConvertFile("wrap CLIP.wav OBJECT", args,
                     [](Bytes clip) { return WrapSoundObject(clip, SpeakerPictureFile()); });
}

}  // namespace nadrasil::tools
