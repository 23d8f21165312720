// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "tools/wma/bit_writer.h"

namespace nadrasil::tools::wma {

// Bins 0..465 carry coefficients at 8000 Hz; the bins above are always zero.
inline constexpr int CodedBins = 466;

using Levels = std::array<int, CodedBins>;

// The fewest bits any coded coefficient takes, sign included.
int ShortestItemBits();

// Width of an escaped level for a total gain.
int EscapeLevelBits(int gain);

// Bits the run-level code of `levels` takes, end-of-block code included where one is needed;
// empty when an escaped level does not fit its width. Counting stops once the bits pass `limit`,
// with some figure over it.
std::optional<int> CoefficientBits(const Levels& levels, int gain,
                                   int limit = std::numeric_limits<int>::max());

// Writes the run-level code; the caller has made sure it fits (CoefficientBits).
void WriteCoefficients(BitWriter& out, const Levels& levels, int gain);

}  // namespace nadrasil::tools::wma
