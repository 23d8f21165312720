// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/standins/picture_files.h"

#include "tools/file_io/file_io.h"

namespace nadrasil::tools {

void WriteAssetFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::filesystem::create_directories(path.parent_path());
  WriteFileAtomically(path, bytes);
}

}  // namespace nadrasil::tools
