// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace nadrasil::tools {

// Writes one generated asset, creating its directory; throws std::runtime_error on failure.
void WriteAssetFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace nadrasil::tools
