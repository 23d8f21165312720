// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/standins/picture_files.h"

#include <fstream>
#include <stdexcept>

namespace nadrasil::tools {

void WriteAssetFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failure to open or write leaves the stream failed, and flush keeps that state, so this one
  // check reports any of them.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace nadrasil::tools
