// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <span>

#include "content/clip_format.h"

namespace nadrasil::tools::wma {

inline constexpr int BlockSamples = ClipBlockSamples;
inline constexpr int WindowSamples = 2 * BlockSamples;

using Spectrum = std::array<double, BlockSamples>;

// Sine-windowed MDCT of 1024 samples, the transform the decoder inverts:
// X[k] = sum_n x[n] w[n] cos(2 pi / 1024 (n + 256.5) (k + 0.5)), w[n] = sin(pi (n + 0.5) / 1024).
Spectrum ForwardMdct(std::span<const double, WindowSamples> samples);

}  // namespace nadrasil::tools::wma
