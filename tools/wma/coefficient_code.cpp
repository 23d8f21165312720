// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/wma/coefficient_code.h"

#include <algorithm>
#include <cstdlib>

#include "tools/wma/wma_tables.h"

namespace nadrasil::tools::wma {
namespace {

inline constexpr int RunBits = 9;
inline constexpr int SignBits = 1;

// First symbol of each level's runs. (The tables it reads are constants, set before any code
// runs.)
const std::array<int, CodedLevelCount + 1> LevelFirstSymbols = [] {
  std::array<int, CodedLevelCount + 1> symbols{};
  symbols[0] = FirstLevelSymbol;
  for (int level = 0; level < CodedLevelCount; ++level)
    symbols[level + 1] = symbols[level] + CoefRunsPerLevel[level];
  return symbols;
}();

// One coded coefficient: a code of its own, or the escape with level and run spelled out.
struct Item {
  std::optional<int> symbol;  // empty for an escape
  int bits = 0;               // sign included
};

Item ItemFor(int magnitude, int run, int escapeLevelBits) {
  const int escapeBits = CoefCodeBits[EscapeSymbol] + escapeLevelBits + RunBits + SignBits;
  if (magnitude <= CodedLevelCount && run < CoefRunsPerLevel[magnitude - 1]) {
    const int symbol = LevelFirstSymbols[magnitude - 1] + run;
    const int bits = CoefCodeBits[symbol] + SignBits;
    if (bits <= escapeBits) return {symbol, bits};
  }
  return {std::nullopt, escapeBits};
}

// The last bin with a non-zero level, or -1.
int LastNonZero(const Levels& levels) {
  for (int k = CodedBins - 1; k >= 0; --k)
    if (levels[k] != 0) return k;
  return -1;
}

}  // namespace

int ShortestItemBits() {
  static const int shortest =
      *std::min_element(CoefCodeBits.begin() + FirstLevelSymbol, CoefCodeBits.end()) + SignBits;
  return shortest;
}

int EscapeLevelBits(int gain) {
  if (gain < 15) return 13;
  if (gain < 32) return 12;
  if (gain < 40) return 11;
  if (gain < 45) return 10;
  return 9;
}

std::optional<int> CoefficientBits(const Levels& levels, int gain, int limit) {
  const int width = EscapeLevelBits(gain);
  const int last = LastNonZero(levels);
  int bits = 0, position = 0;
  for (int k = 0; k <= last; ++k) {
    if (levels[k] == 0) continue;
    const int magnitude = std::abs(levels[k]);
    const Item item = ItemFor(magnitude, k - position, width);
    if (!item.symbol && magnitude >= (1 << width)) return std::nullopt;
    bits += item.bits;
    if (bits > limit) return bits;
    position = k + 1;
  }
  // The end code may be left out only when the last coefficient fills the last bin.
  if (last != CodedBins - 1) bits += CoefCodeBits[EndOfBlockSymbol];
  return bits;
}

void WriteCoefficients(BitWriter& out, const Levels& levels, int gain) {
  const int width = EscapeLevelBits(gain);
  const int last = LastNonZero(levels);
  int position = 0;
  for (int k = 0; k <= last; ++k) {
    if (levels[k] == 0) continue;
    const int magnitude = std::abs(levels[k]);
    const int run = k - position;
    const Item item = ItemFor(magnitude, run, width);
    if (item.symbol) {
      out.Write(CoefCodes[*item.symbol], CoefCodeBits[*item.symbol]);
    } else {
      out.Write(CoefCodes[EscapeSymbol], CoefCodeBits[EscapeSymbol]);
      out.Write(std::uint32_t(magnitude), width);
      out.Write(std::uint32_t(run), RunBits);
    }
    out.Write(levels[k] > 0 ? 1 : 0, SignBits);
    position = k + 1;
  }
  if (last != CodedBins - 1) out.Write(CoefCodes[EndOfBlockSymbol], CoefCodeBits[EndOfBlockSymbol]);
}

}  // namespace nadrasil::tools::wma
