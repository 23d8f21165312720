// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/voice_measures.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace nadrasil::testing {
namespace {

// Ten milliseconds at VoiceRate: 8000 / 100 = 80 samples per loudness window.
constexpr std::size_t LoudnessWindow = VoiceRate / 100;
// 512 samples is 64 ms at 8000 Hz, long enough to hold several periods even of a 60 Hz voice.
constexpr std::size_t PitchWindow = 512;

// Correlates the overlapping parts of `x` and `x` shifted by `lag`, divided by the square root of
// both parts' energies, so the result lies between -1 and 1; a silent part gives 0 rather than a
// division by zero.
double NormalisedCorrelation(std::span<const std::int16_t> x, std::size_t lag) {
  double product = 0, first = 0, second = 0;
  for (std::size_t i = 0; i + lag < x.size(); ++i) {
    product += double(x[i]) * x[i + lag];
    first += double(x[i]) * x[i];
    second += double(x[i + lag]) * x[i + lag];
  }
  return first > 0 && second > 0 ? product / std::sqrt(first * second) : 0;
}

}  // namespace

std::vector<double> Loudness(std::span<const std::int16_t> samples) {
  std::vector<double> rms;
  // Only whole windows count: 250 samples give windows at 0, 80 and 160, and the last 10 samples
  // are dropped.
  for (std::size_t at = 0; at + LoudnessWindow <= samples.size(); at += LoudnessWindow) {
    double sum = 0;
    for (std::size_t i = at; i < at + LoudnessWindow; ++i) sum += double(samples[i]) * samples[i];
    rms.push_back(std::sqrt(sum / LoudnessWindow));
  }
  return rms;
}

std::vector<double> LoudEdges(std::span<const std::int16_t> samples, double threshold) {
  const std::vector<double> rms = Loudness(samples);
  std::vector<double> edges;
  bool loud = false;
  for (std::size_t w = 0; w < rms.size(); ++w) {
    // An edge is recorded only where a window's loudness crosses the threshold against the current
    // state; it is placed at that window's first sample, w * 80.
    if ((rms[w] > threshold) == loud) continue;
    loud = !loud;
    edges.push_back(double(w * LoudnessWindow));
  }
  // A stretch still loud at the end is closed at the end of the last whole window, so the edges
  // always come in start/end pairs.
  if (loud) edges.push_back(double(rms.size() * LoudnessWindow));
  return edges;
}

Pitch FundamentalOf(std::span<const std::int16_t> window) {
  std::size_t best = 0;
  double bestValue = -1;
  // Lags 20 to 133 samples span 400 Hz down to about 60 Hz.
  for (std::size_t lag = VoiceRate / 400; lag <= VoiceRate / 60; ++lag) {
    const double value = NormalisedCorrelation(window, lag);
    if (value > bestValue) bestValue = value, best = lag;
  }
  const double before = NormalisedCorrelation(window, best - 1);
  const double after = NormalisedCorrelation(window, best + 1);
  const double curve = before - 2 * bestValue + after;
  // A peak has negative curvature; example: before 0.8, best 0.9, after 0.7 gives curve -0.3 and
  // offset -0.167, so lag 40 becomes 39.83, about 200.8 Hz. A flat or non-peak point is not
  // refined.
  const double offset = curve < 0 ? 0.5 * (before - after) / curve : 0;
  return {VoiceRate / (double(best) + offset), bestValue};
}

std::vector<double> AlignedPitchRatios(std::span<const std::int16_t> original,
                                       std::size_t originalStart,
                                       std::span<const std::int16_t> stretched,
                                       std::size_t stretchedStart, double stretch) {
  std::vector<double> ratios;
  // Original windows step by half a window (256 samples); each maps to the stretched position
  // scaled by `stretch`, e.g. 256 samples in at stretch 1.5 lands 384 samples after
  // stretchedStart.
  for (std::size_t at = originalStart; at + PitchWindow <= original.size(); at += PitchWindow / 2) {
    const auto there =
        stretchedStart + static_cast<std::size_t>(double(at - originalStart) * stretch);
    if (there + PitchWindow > stretched.size()) break;
    const Pitch before = FundamentalOf(original.subspan(at, PitchWindow));
    const Pitch after = FundamentalOf(stretched.subspan(there, PitchWindow));
    // Only pairs where both windows correlate above 0.8 at their period give a ratio.
    if (before.clarity > 0.8 && after.clarity > 0.8) ratios.push_back(after.hertz / before.hertz);
  }
  return ratios;
}

std::vector<double> LongTermSpectrum(std::span<const std::int16_t> samples) {
  // 256 samples at 8000 Hz give bins of 31.25 Hz; 128 bins up to Nyquist over 16 bands put 8 bins,
  // 250 Hz, in each band.
  constexpr int Frame = 256;
  constexpr int Bands = 16;
  std::vector<std::complex<double>> twiddles(Frame);
  std::vector<double> hann(Frame);
  for (int n = 0; n < Frame; ++n) {
    twiddles[n] = std::polar(1.0, -2 * std::numbers::pi * n / Frame);
    hann[n] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / Frame);
  }
  std::vector<double> power(Bands, 0);
  for (std::size_t at = 0; at + Frame <= samples.size(); at += Frame / 2) {
    for (int k = 0; k < Frame / 2; ++k) {
      std::complex<double> sum;
      // Twiddle index (k * n) % Frame reuses the one table of e^(-2πin/256) by its periodicity.
      for (int n = 0; n < Frame; ++n) sum += samples[at + n] * hann[n] * twiddles[(k * n) % Frame];
      // Bin k adds to band k * 16 / 128, that is k / 8.
      power[k * Bands / (Frame / 2)] += std::norm(sum);
    }
  }
  double total = 0;
  for (double p : power) total += p;
  // Dividing by the total makes the linear band powers sum to 1 before conversion to decibels.
  for (double& p : power) p = 10 * std::log10(p / total);
  return power;
}

double SpectralCentroid(const std::vector<double>& bandsInDecibels) {
  double weighted = 0, total = 0;
  for (std::size_t b = 0; b < bandsInDecibels.size(); ++b) {
    const double power = std::pow(10, bandsInDecibels[b] / 10);
    // Each band is weighted at its centre, (b + 0.5) * 250 Hz: 125 Hz for band 0, 3875 Hz for band
    // 15.
    weighted += (double(b) + 0.5) * SpectrumBandHertz * power;
    total += power;
  }
  return weighted / total;
}

}  // namespace nadrasil::testing
