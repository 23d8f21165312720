// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/wma/mdct.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace nadrasil::tools::wma {
namespace {

// The window folded into the cosine basis: one row of 1024 weights per bin. A direct product
// is fast enough for clips of a few hundred blocks and leaves nothing to get wrong.
struct MdctBasis {
  std::vector<double> weights;

  MdctBasis() : weights(std::size_t{BlockSamples} * WindowSamples) {
    constexpr double pi = std::numbers::pi;
    for (int k = 0; k < BlockSamples; ++k)
      for (int n = 0; n < WindowSamples; ++n) {
        const double window = std::sin(pi * (n + 0.5) / WindowSamples);
        const double phase = 2 * pi / WindowSamples * (n + 0.5 + WindowSamples / 4.0) * (k + 0.5);
        weights[std::size_t(k) * WindowSamples + n] = window * std::cos(phase);
      }
  }
};

}  // namespace

Spectrum ForwardMdct(std::span<const double, WindowSamples> samples) {
  static const MdctBasis basis;
  Spectrum spectrum{};
  for (int k = 0; k < BlockSamples; ++k) {
    const double* row = &basis.weights[std::size_t(k) * WindowSamples];
    double sum = 0;
    for (int n = 0; n < WindowSamples; ++n) sum += row[n] * samples[n];
    spectrum[k] = sum;
  }
  return spectrum;
}

}  // namespace nadrasil::tools::wma
