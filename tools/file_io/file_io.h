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

// A file that could not be read or written. The message names the path and the system's reason:
// "in.wav: cannot be opened: No such file or directory".
class FileError : public std::runtime_error {
 public:
  FileError(const std::filesystem::path& path, const std::string& reason)
      : std::runtime_error(path.string() + ": " + reason), reason_(reason) {}

  // The message without the path.
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// No asset, clip or recording the tools take comes near this: the largest asset is 181 KB, and
// 41.6 s of 8000 Hz mono 16-bit PCM (the longest recitation) is 666 KB.
inline constexpr std::size_t LargestToolInput = 4 * 1024 * 1024;

// The bytes of a regular file no larger than `maxBytes`. A directory, a device, a FIFO, a missing
// or unreadable file and one over the bound are refused before anything is read.
std::vector<std::uint8_t> ReadFileBounded(const std::filesystem::path& path, std::size_t maxBytes);

// Replaces `path` with `bytes` as one step: they go to a temporary file in the same folder, which
// is flushed to the disk, closed and checked, then renamed over the target (the file a symbolic
// link names, keeping the replaced file's permissions). On any failure the temporary file is
// removed and whatever was at `path` is left as it was. A device or a pipe (/dev/stdout, say) is
// written in place instead, with every error checked.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace nadrasil::tools
