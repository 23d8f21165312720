// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace nadrasil::tools::wma {

// The coefficient code used below 32 kHz: symbol 0 is the escape, symbol 1 the end of the block,
// and symbols from 2 up stand for (level, run) pairs laid out level by level.
inline constexpr int CoefSymbolCount = 476;
inline constexpr int EscapeSymbol = 0;
inline constexpr int EndOfBlockSymbol = 1;
inline constexpr int FirstLevelSymbol = 2;
extern const std::array<std::uint32_t, CoefSymbolCount> CoefCodes;
extern const std::array<std::uint8_t, CoefSymbolCount> CoefCodeBits;

// For level L (1-based), CoefRunsPerLevel[L - 1] runs (0, 1, ...) have a code of their own.
inline constexpr int CodedLevelCount = 70;
extern const std::array<std::uint16_t, CodedLevelCount> CoefRunsPerLevel;

// The spectral envelope is ten line spectral pairs, each picked from a row of the codebook by an
// index of LspIndexBits[i] bits.
inline constexpr int LspCount = 10;
inline constexpr std::array<int, LspCount> LspIndexBits{3, 4, 4, 4, 4, 4, 4, 4, 3, 3};
extern const std::array<std::array<float, 16>, LspCount> LspCodebook;

}  // namespace nadrasil::tools::wma
