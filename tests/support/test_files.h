// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/asset_id.h"

namespace nadrasil::testing {

// The bytes of a file; empty if it cannot be read.
inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes of a shipped asset, read from the source tree, such as "verse/07.jpg".
inline std::vector<std::uint8_t> ShippedAsset(const std::string& name) {
  return ReadFileBytes(std::filesystem::path(NADRASIL_ASSETS_DIR) / name);
}

inline std::vector<std::uint8_t> ShippedAsset(AssetId id) {
  return ShippedAsset(AssetFileName(id));
}

}  // namespace nadrasil::testing
