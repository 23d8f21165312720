// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace nadrasil::tools {

// A file that could not be read or written. The message names the path and the system's reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a regular file no larger than `maxBytes`. A directory, a device, a missing or
// unreadable file and one over the bound are refused before anything is read.
std::vector<std::uint8_t> ReadFileBounded(const std::filesystem::path& path, std::size_t maxBytes);

// Replaces `path` with `bytes` as one step: they go to a temporary file in the same folder, which
// is flushed to the disk, closed and checked, then renamed over the target. On any failure the
// temporary file is removed and whatever was at `path` is left as it was. A device or a pipe
// (/dev/stdout, say) is written in place instead, with every error checked.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace nadrasil::tools
