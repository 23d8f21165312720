// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/wma/block_encoder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/wma/coefficient_code.h"
#include "tools/wma/lsp_envelope.h"

namespace nadrasil::tools::wma {
namespace {

inline constexpr int GainChunkBits = 7;
inline constexpr int GainChunkLimit = 127;  // a chunk of 127 says "more follows"
inline constexpr int LspBits = 37;
// The envelope follows the spectrum's magnitude raised to this power: 0 would spend the bits
// where the error is largest (best SNR), 1 would give every band the same relative error. A
// little shaping keeps quiet bands audible at almost no cost in SNR.
inline constexpr double EnvelopeExponent = 0.4;
// Rounding magnitudes with a little dead zone saves the bits of many stray +-1 levels, which
// buys a finer step for the rest (about +0.5 dB SNR on speech).
inline constexpr double RoundingOffset = 0.4;
inline constexpr int SmoothingHalfWidth = 4;  // bins either side

int GainBits(int gain) { return GainChunkBits * ((gain - 1) / GainChunkLimit + 1); }

void WriteGain(BitWriter& out, int gain) {
  int rest = gain - 1;
  for (; rest >= GainChunkLimit; rest -= GainChunkLimit) out.Write(GainChunkLimit, GainChunkBits);
  out.Write(std::uint32_t(rest), GainChunkBits);
}

void WriteLsp(BitWriter& out, const LspIndices& indices) {
  for (int row = 0; row < LspCount; ++row) out.Write(std::uint32_t(indices[row]), LspIndexBits[row]);
}

// The log of the locally averaged magnitude times EnvelopeExponent, floored well below the peak
// so that empty bands do not pull the envelope fit.
std::vector<double> EnvelopeTarget(const Spectrum& spectrum) {
  std::vector<double> power(CodedBins);
  for (int k = 0; k < CodedBins; ++k) {
    double sum = 0;
    int count = 0;
    for (int j = std::max(0, k - SmoothingHalfWidth); j <= std::min(CodedBins - 1, k + SmoothingHalfWidth); ++j, ++count)
      sum += spectrum[j] * spectrum[j];
    power[k] = sum / count;
  }
  const double floor = *std::max_element(power.begin(), power.end()) * 1e-6 + 1e-12;
  std::vector<double> target(CodedBins);
  for (int k = 0; k < CodedBins; ++k) target[k] = EnvelopeExponent * 0.5 * std::log(power[k] + floor);
  return target;
}

// The decoder rebuilds level * envelope * 10^(gain / 20) / 256, and its inverse transform carries
// the opposite sign of ours, hence the minus.
Levels Quantise(const Spectrum& spectrum, const Spectrum& envelope, int gain) {
  const double scale = std::pow(10.0, gain / 20.0);
  Levels levels{};
  for (int k = 0; k < CodedBins; ++k) {
    const double value = -spectrum[k] / (envelope[k] * scale);
    // Clamped to keep the conversion defined; any level this large is too wide to code anyway.
    const int magnitude = int(std::min(std::abs(value) + RoundingOffset, 1e6));
    levels[k] = value < 0 ? -magnitude : magnitude;
  }
  return levels;
}

}  // namespace

std::array<std::uint8_t, BlockBytes> EncodeBlock(std::span<const double, WindowSamples> window) {
  BitWriter out;
  if (std::all_of(window.begin(), window.end(), [](double x) { return x == 0; })) {
    out.Write(0, 1);
    return out.Bytes();
  }
  const Spectrum spectrum = ForwardMdct(window);
  const LspIndices indices = FitEnvelope(EnvelopeTarget(spectrum));
  const Spectrum envelope = EnvelopeOf(indices);

  // The smallest gain whose code fits. Bits fall as the gain rises, except where the escape
  // width narrows and a level may no longer fit it; scanning upwards handles both, and at a
  // large enough gain every level is zero and the block surely fits.
  for (int gain = 1;; ++gain) {
    const Levels levels = Quantise(spectrum, envelope, gain);
    const std::optional<int> coefficientBits = CoefficientBits(levels, gain);
    if (!coefficientBits || 1 + GainBits(gain) + LspBits + *coefficientBits > BlockBits) continue;
    out.Write(1, 1);
    WriteGain(out, gain);
    WriteLsp(out, indices);
    WriteCoefficients(out, levels, gain);
    return out.Bytes();
  }
}

}  // namespace nadrasil::tools::wma
