// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace nadrasil::tools {

// Writes one generated asset, creating its directory; replaces an old file only once the new one
// is whole on the disk. Throws std::runtime_error (FileError, say) on failure.
void WriteAssetFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace nadrasil::tools
