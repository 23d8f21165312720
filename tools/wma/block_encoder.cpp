// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/wma/block_encoder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
inline constexpr double EnvelopeExponent = 0.3;
// Magnitudes round with a slight bias towards zero; the dead zone below 1 widens as far as the
// bit budget needs at the gain being tried.
inline constexpr double RoundingOffset = 0.4;
inline constexpr std::array<double, 13> DeadZones{0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.25,
                                                  1.4, 1.6, 1.8, 2.0, 2.4, 3.0};
inline constexpr int SmoothingHalfWidth = 4;  // bins either side

int GainBits(int gain) { return GainChunkBits * ((gain - 1) / GainChunkLimit + 1); }

void WriteGain(BitWriter& out, int gain) {
  int rest = gain - 1;
  for (; rest >= GainChunkLimit; rest -= GainChunkLimit) out.Write(GainChunkLimit, GainChunkBits);
  out.Write(std::uint32_t(rest), GainChunkBits);
}

void WriteLsp(BitWriter& out, const LspIndices& indices) {
  for (int row = 0; row < LspCount; ++row)
    out.Write(std::uint32_t(indices[row]), LspIndexBits[row]);
}

// The log of the locally averaged magnitude times EnvelopeExponent, floored well below the peak
// so that empty bands do not pull the envelope fit.
std::vector<double> EnvelopeTarget(const Spectrum& spectrum) {
  std::vector<double> power(CodedBins);
  for (int k = 0; k < CodedBins; ++k) {
    double sum = 0;
    int count = 0;
    for (int j = std::max(0, k - SmoothingHalfWidth);
         j <= std::min(CodedBins - 1, k + SmoothingHalfWidth); ++j, ++count)
      sum += spectrum[j] * spectrum[j];
    power[k] = sum / count;
  }
  const double floor = *std::max_element(power.begin(), power.end()) * 1e-6 + 1e-12;
  std::vector<double> target(CodedBins);
  for (int k = 0; k < CodedBins; ++k)
    target[k] = EnvelopeExponent * 0.5 * std::log(power[k] + floor);
  return target;
}

// The decoder rebuilds level * envelope * 10^(gain / 20) / 256, and its inverse transform carries
// the opposite sign of ours, hence the minus.
Spectrum StepsFor(const Spectrum& envelope, int gain) {
  const double scale = std::pow(10.0, gain / 20.0);
  Spectrum steps{};
  for (int k = 0; k < CodedBins; ++k) steps[k] = -envelope[k] * scale;
  return steps;
}

// The coded bins in steps, before rounding.
Spectrum InSteps(const Spectrum& spectrum, const Spectrum& steps) {
  Spectrum values{};
  for (int k = 0; k < CodedBins; ++k) values[k] = spectrum[k] / steps[k];
  return values;
}

// Levels with magnitudes under `zeroBelow` (in steps) dropped. Sizes are clamped to keep the
// conversion defined; any level that large is too wide to code anyway.
Levels Quantise(const Spectrum& values, double zeroBelow) {
  Levels levels{};
  int k = 0;
#if defined(__SSE2__)
  // Two bins at a time with SSE2, which every x86-64 has: GCC keeps the scalar form's
  // floating-point selects as branches, which mispredict on every other bin. Same levels for
  // every finite value.
  const __m128d offset = _mm_set1_pd(RoundingOffset), largest = _mm_set1_pd(1e6);
  const __m128d threshold = _mm_set1_pd(zeroBelow), signBit = _mm_set1_pd(-0.0);
  for (; k + 2 <= CodedBins; k += 2) {
    const __m128d value = _mm_loadu_pd(&values[k]);
    const __m128d size = _mm_andnot_pd(signBit, value);
    const __m128d kept = _mm_cmpge_pd(size, threshold);
    const __m128d rounded = _mm_and_pd(kept, _mm_min_pd(_mm_add_pd(size, offset), largest));
    const __m128i magnitude = _mm_cvttpd_epi32(rounded);  // in the low two lanes
    // The comparison's 64-bit masks, narrowed to the low two 32-bit lanes: -1 or 0.
    const __m128i sign = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmplt_pd(value, _mm_setzero_pd())),
                                           _MM_SHUFFLE(3, 3, 2, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&levels[k]),
                     _mm_sub_epi32(_mm_xor_si128(magnitude, sign), sign));
  }
#endif
  for (; k < CodedBins; ++k) {
    const double value = values[k];
    const double size = std::abs(value);
    const int magnitude = size < zeroBelow ? 0 : int(std::min(size + RoundingOffset, 1e6));
    levels[k] = value < 0 ? -magnitude : magnitude;
  }
  return levels;
}

// Squared error of the coded bins. The transform is orthogonal, so this is the error the
// decoder's output will carry.
double CodingError(const Spectrum& spectrum, const Spectrum& steps, const Levels& levels) {
  double error = 0;
  for (int k = 0; k < CodedBins; ++k) {
    const double d = spectrum[k] - levels[k] * steps[k];
    error += d * d;
  }
  return error;
}

// Counts the levels a dead zone leaves standing at any gain from the bins' sizes in envelope
// steps at gain 0. With the shortest code for each, that gives a floor under the bits of a
// coding, and a gain or dead zone whose floor is over the block's bits is passed over without
// quantising: most of the gain scan is spent below the first gain that fits. Only as many of the
// largest sizes as could ever fit need sorting.
class BitFloor {
 public:
  BitFloor(const Spectrum& spectrum, const Spectrum& envelope) {
    for (int k = 0; k < CodedBins; ++k) sizes_[k] = std::abs(spectrum[k]) / envelope[k];
    kept_ = std::min<std::size_t>(CodedBins, std::size_t(BlockBits / ShortestItemBits() + 1));
    std::nth_element(sizes_.begin(), sizes_.begin() + std::ptrdiff_t(kept_) - 1, sizes_.end(),
                     std::greater<>());
    std::sort(sizes_.begin(), sizes_.begin() + std::ptrdiff_t(kept_), std::greater<>());
  }

  bool MayFit(int gain, double zeroBelow) const {
    // Slightly above the real threshold, so that rounding can only undercount the levels.
    const double threshold = zeroBelow * std::pow(10.0, gain / 20.0) * (1 + 1e-9);
    const auto end = sizes_.begin() + std::ptrdiff_t(kept_);
    const auto standing =
        std::partition_point(sizes_.begin(), end, [&](double size) { return size >= threshold; }) -
        sizes_.begin();
    return 1 + GainBits(gain) + LspBits + int(standing) * ShortestItemBits() <= BlockBits;
  }

 private:
  std::array<double, CodedBins> sizes_;
  std::size_t kept_;  // the largest sizes, sorted, at the front
};

struct Coding {
  int gain = 0;
  Levels levels{};
  int bits = 0;
  double error = 0;
  double zeroBelow = 0;
};

// The coding of a gain with the narrowest dead zone that fits, if any does.
std::optional<Coding> BestAtGain(const Spectrum& spectrum, const Spectrum& envelope,
                                 const BitFloor& floor, int gain) {
  // Wider dead zones drop more levels and so take fewer bits: if the widest does not fit,
  // none does.
  if (!floor.MayFit(gain, DeadZones.back())) return std::nullopt;
  const Spectrum steps = StepsFor(envelope, gain);
  const Spectrum values = InSteps(spectrum, steps);
  auto codingWith = [&](double zeroBelow) -> std::optional<Coding> {
    Levels levels = Quantise(values, zeroBelow);
    const int headerBits = 1 + GainBits(gain) + LspBits;
    const std::optional<int> coefficientBits =
        CoefficientBits(levels, gain, BlockBits - headerBits);
    if (!coefficientBits) return std::nullopt;
    const int bits = headerBits + *coefficientBits;
    if (bits > BlockBits) return std::nullopt;
    return Coding{gain, levels, bits, CodingError(spectrum, steps, levels), zeroBelow};
  };
  if (!codingWith(DeadZones.back())) return std::nullopt;
  for (double zeroBelow : DeadZones)
    if (floor.MayFit(gain, zeroBelow))
      if (auto coding = codingWith(zeroBelow)) return coding;
  return std::nullopt;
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

  // Scan the gains upwards. Below the first gain that fits without dropping levels, a finer
  // step with more levels dropped may still beat it; past that gain, coarser steps only lose.
  // Bits fall as the gain rises except where the escape width narrows and a level may no
  // longer fit it, which the scan handles; at a large enough gain every level is zero and the
  // block surely fits.
  const BitFloor floor(spectrum, envelope);
  std::optional<Coding> best;
  for (int gain = 1;; ++gain) {
    const std::optional<Coding> coding = BestAtGain(spectrum, envelope, floor, gain);
    if (!coding) continue;
    if (!best || coding->error < best->error) best = coding;
    if (coding->zeroBelow == DeadZones.front()) break;
  }
  out.Write(1, 1);
  WriteGain(out, best->gain);
  WriteLsp(out, indices);
  WriteCoefficients(out, best->levels, best->gain);
  // The count and the writer must agree, or the decoder would read garbage unawares.
  if (out.Used() != best->bits)
    throw std::logic_error("WMA block: wrote " + std::to_string(out.Used()) + " bits, counted " +
                           std::to_string(best->bits));
  return out.Bytes();
}

}  // namespace nadrasil::tools::wma
