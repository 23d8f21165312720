// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/asset_id.h"

namespace nadrasil::tools {

// A class id as a compound file stores it: the first three fields little-endian, then 8 bytes.
using ClassId = std::array<std::uint8_t, 16>;

// The streams directly inside the root storage of a compound file held in memory. Every failure
// is an ObjectFormError; nothing is printed.
class CompoundFileReader {
 public:
  // Throws when the bytes are not a compound file that can be opened. The reader reads from
  // `file` as it goes, so the bytes must outlive it.
  explicit CompoundFileReader(Bytes file);
  ~CompoundFileReader();
  CompoundFileReader(const CompoundFileReader&) = delete;
  CompoundFileReader& operator=(const CompoundFileReader&) = delete;

  ClassId RootClassId() const;

  // The whole named stream, or nothing when the root holds no entry of that name. Throws when the
  // entry is a storage or its data cannot be read (it lies past the end of the file, say).
  std::optional<std::vector<std::uint8_t>> Stream(std::string_view name) const;

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
};

struct NamedStream {
  std::string name;
  Bytes bytes;
};

// A compound file whose root storage has the class id given and holds the streams, in memory.
std::vector<std::uint8_t> WriteCompoundFile(const ClassId& rootClassId,
                                            std::span<const NamedStream> streams);

}  // namespace nadrasil::tools
