// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "content/asset_id.h"
#include "content/content_error.h"

namespace nadrasil {

// Little-endian reads that refuse to go past the end of the bytes.
class ByteReader {
 public:
  explicit ByteReader(Bytes bytes) : bytes_(bytes) {}

  std::uint32_t U32(std::size_t offset) const { return Unsigned(offset, 4); }
  // A field of `size` bytes (1, 2 or 4).
  std::uint32_t Unsigned(std::size_t offset, std::size_t size) const {
    Require(offset, size);
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = (value << 8) | bytes_[offset + i];
    return value;
  }
  std::uint16_t U16(std::size_t offset) const {
    return static_cast<std::uint16_t>(Unsigned(offset, 2));
  }
  std::uint8_t U8(std::size_t offset) const {
    return static_cast<std::uint8_t>(Unsigned(offset, 1));
  }
  std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }

  // The bytes [offset, offset + size), checked.
  Bytes Slice(std::size_t offset, std::size_t size) const {
    Require(offset, size);
    return bytes_.subspan(offset, size);
  }
  std::size_t size() const { return bytes_.size(); }
  // Whether the four bytes at `offset` are `tag`; false where the bytes end first.
  bool HasTag(std::size_t offset, std::string_view tag) const {
    return offset <= bytes_.size() && tag.size() <= bytes_.size() - offset &&
           std::equal(tag.begin(), tag.end(), bytes_.begin() + std::ptrdiff_t(offset));
  }

 private:
  void Require(std::size_t offset, std::size_t size) const {
    if (offset > bytes_.size() || size > bytes_.size() - offset)
      throw ContentError("data ends at byte " + std::to_string(bytes_.size()) + ", needed " +
                         std::to_string(size) + " bytes at offset " + std::to_string(offset));
  }
  Bytes bytes_;
};

}  // namespace nadrasil
