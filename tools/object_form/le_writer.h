// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "content/asset_id.h"

namespace nadrasil::tools {

// Appends little-endian numbers and raw bytes to a growing buffer.
class LeWriter {
 public:
  // Lowest byte first: U16(0x1234) appends 0x34, then 0x12.
  LeWriter& U16(std::uint16_t value) { return Unsigned(value, 2); }
  LeWriter& U32(std::uint32_t value) { return Unsigned(value, 4); }
  // Keeps the two's-complement bits: I16(-2) appends 0xFE, 0xFF.
  LeWriter& I16(std::int16_t value) { return U16(static_cast<std::uint16_t>(value)); }
  LeWriter& Append(Bytes bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }

  std::size_t size() const { return bytes_.size(); }
  // Hands the buffer over by move; what the writer holds afterwards is not to be relied on.
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  // Takes the low `size` bytes of value, shifting by 8 * i for byte i.
  LeWriter& Unsigned(std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace nadrasil::tools
