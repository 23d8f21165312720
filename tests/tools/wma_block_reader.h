// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a WMA v2 block (8000 Hz mono, LSP envelope, no bit reservoir) bit by bit, written apart
// from the encoder's writer so that the two cannot share a mistake in counting bits.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tools/wma/wma_tables.h"

namespace nadrasil::tools::testing {

struct ReadBlock {
  bool coded = false;
  int gain = 0;
  std::array<int, 10> lsp{};
  std::vector<std::pair<int, int>> coefficients;  // bin, signed level
  bool endCode = false;  // ended by the end-of-block code rather than by filling bin 465
  int bitsUsed = 0;
  bool paddingIsZero = true;
  std::string error;  // empty when the block reads cleanly within its 512 bits
};

class BlockBits {
 public:
  explicit BlockBits(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // Reads `count` bits; sets overrun (and returns 0) instead of reading past the block.
  std::uint32_t Take(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      if (position_ >= int(bytes_.size()) * 8) {
        overrun_ = true;
        return 0;
      }
      value = value << 1 | ((bytes_[position_ / 8] >> (7 - position_ % 8)) & 1u);
      ++position_;
    }
    return value;
  }
  int Position() const { return position_; }
  bool Overrun() const { return overrun_; }

 private:
  std::span<const std::uint8_t> bytes_;
  int position_ = 0;
  bool overrun_ = false;
};

// Symbol of each (length, code) pair.
inline const std::map<std::pair<int, std::uint32_t>, int>& CodeBook() {
  static const auto book = [] {
    std::map<std::pair<int, std::uint32_t>, int> codes;
    for (int symbol = 0; symbol < wma::CoefSymbolCount; ++symbol)
      codes[{wma::CoefCodeBits[symbol], wma::CoefCodes[symbol]}] = symbol;
    return codes;
  }();
  return book;
}

inline int ReadSymbol(BlockBits& bits) {
  std::uint32_t code = 0;
  for (int length = 1; length <= 24; ++length) {
    code = code << 1 | bits.Take(1);
    if (bits.Overrun()) return -1;
    const auto found = CodeBook().find({length, code});
    if (found != CodeBook().end()) return found->second;
  }
  return -1;
}

inline int EscapedLevelWidth(int gain) {
  constexpr std::array<std::pair<int, int>, 4> below{{{15, 13}, {32, 12}, {40, 11}, {45, 10}}};
  for (const auto& [limit, width] : below)
    if (gain < limit) return width;
  return 9;
}

inline ReadBlock ReadWmaBlock(std::span<const std::uint8_t> block) {
  constexpr int LastBin = 465;
  ReadBlock result;
  BlockBits bits(block);
  auto finish = [&](std::string error) {
    result.bitsUsed = bits.Position();
    result.error = bits.Overrun() ? "runs past the block's 512 bits" : std::move(error);
    for (int i = bits.Position(); i < int(block.size()) * 8; ++i)
      if ((block[i / 8] >> (7 - i % 8)) & 1) result.paddingIsZero = false;
    return result;
  };
  result.coded = bits.Take(1) == 1;
  if (!result.coded) return finish("");
  for (std::uint32_t chunk = 127; chunk == 127;) {
    chunk = bits.Take(7);
    result.gain += int(chunk);
    if (bits.Overrun()) return finish("");
  }
  result.gain += 1;
  constexpr std::array<int, 10> lspWidths{3, 4, 4, 4, 4, 4, 4, 4, 3, 3};
  for (int i = 0; i < 10; ++i) result.lsp[i] = int(bits.Take(lspWidths[i]));

  // Level and run of every ordinary symbol, level by level.
  std::vector<std::pair<int, int>> levelRun(2, {0, 0});
  for (int level = 1; level <= int(wma::CoefRunsPerLevel.size()); ++level)
    for (int run = 0; run < wma::CoefRunsPerLevel[level - 1]; ++run)
      levelRun.push_back({level, run});

  int position = 0;
  while (position <= LastBin) {
    const int symbol = ReadSymbol(bits);
    if (symbol < 0) return finish("holds no valid code at bit " + std::to_string(bits.Position()));
    if (symbol == 1) {
      result.endCode = true;
      break;
    }
    int level = 0, run = 0;
    if (symbol == 0) {
      level = int(bits.Take(EscapedLevelWidth(result.gain)));
      run = int(bits.Take(9));
    } else {
      std::tie(level, run) = levelRun[std::size_t(symbol)];
    }
    const bool positive = bits.Take(1) == 1;
    if (bits.Overrun()) return finish("");
    position += run;
    if (position > LastBin)
      return finish("puts a coefficient at bin " + std::to_string(position) + ", past 465");
    result.coefficients.push_back({position, positive ? level : -level});
    ++position;
  }
  return finish("");
}

}  // namespace nadrasil::tools::testing
