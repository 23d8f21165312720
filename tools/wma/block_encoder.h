// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "tools/wma/bit_writer.h"
#include "tools/wma/mdct.h"

namespace nadrasil::tools::wma {

// One 64-byte WMA v2 block (LSP envelope, no bit reservoir, no noise coding) for the 1024
// samples its transform window covers, in 16-bit units. An all-zero window gives a silent block.
std::array<std::uint8_t, BlockBytes> EncodeBlock(std::span<const double, WindowSamples> window);

}  // namespace nadrasil::tools::wma
