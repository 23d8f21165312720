// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nadrasil::tools {

// The bytes of a shipped asset, read from the source tree; empty if it cannot be read.
inline std::vector<std::uint8_t> ShippedAsset(const std::string& name) {
  std::ifstream in(std::string(NADRASIL_ASSETS_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace nadrasil::tools
