// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "content/clip_format.h"

namespace nadrasil::tools::wma {

inline constexpr int BlockBytes = ClipBlockBytes;
inline constexpr int BlockBits = 8 * BlockBytes;

// Writes one block most significant bit first; the bits never written stay zero.
class BitWriter {
 public:
  // Writes the low `count` bits of `value`; returns false, writing nothing, when they would not
  // fit in the block.
  bool Write(std::uint32_t value, int count) {
    if (count < 0 || used_ + count > BlockBits) return false;
    for (int i = count - 1; i >= 0; --i, ++used_)
      if ((value >> i) & 1) bytes_[used_ / 8] |= std::uint8_t(0x80 >> (used_ % 8));
    return true;
  }

  int Used() const { return used_; }
  const std::array<std::uint8_t, BlockBytes>& Bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, BlockBytes> bytes_{};
  int used_ = 0;
};

}  // namespace nadrasil::tools::wma
