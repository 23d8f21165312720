// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <span>

#include "tools/wma/mdct.h"
#include "tools/wma/wma_tables.h"

namespace nadrasil::tools::wma {

using LspIndices = std::array<int, LspCount>;

// The decoder's spectral envelope for the chosen codebook entries, divided by its maximum over
// all 512 bins as the decoder divides it.
Spectrum EnvelopeOf(const LspIndices& indices);

// The codebook entries whose envelope best follows `logTarget` (natural log, any offset) over
// the bins it covers, found by coordinate descent.
LspIndices FitEnvelope(std::span<const double> logTarget);

}  // namespace nadrasil::tools::wma
