// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/windows/sound_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace nadrasil::wine {
namespace {

// Four versions of the sound are kept, at offsets of 0, 1/4, 1/2 and 3/4 of a sample.
constexpr int Fractions = 4;
constexpr int SincHalfWidth = 16;

// The sound `fraction` of a sample later, by a Hann-windowed sinc.
std::vector<std::int16_t> ShiftedBy(Span sound, double fraction) {
  std::array<double, 2 * SincHalfWidth> taps{};
  double sum = 0;
  // There are 32 taps, for k from -15 to 16. Sample n is the weighted sum of sound[n + k],
  // weighted by sinc(k - fraction) under a Hann window of half-width 16.
  for (int k = -SincHalfWidth + 1; k <= SincHalfWidth; ++k) {
    const double x = double(k) - fraction;
    const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * x / SincHalfWidth);
    const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    taps[std::size_t(k + SincHalfWidth - 1)] = sinc * window;
    // The taps are divided by their sum, so a constant sound comes out unchanged.
    sum += sinc * window;
  }
  std::vector<std::int16_t> shifted(sound.size());
  for (std::size_t n = 0; n < sound.size(); ++n) {
    double value = 0;
    for (int k = -SincHalfWidth + 1; k <= SincHalfWidth; ++k) {
      const auto at = std::ptrdiff_t(n) + k;
      // Samples outside the sound count as zero, so the ends of the result are weaker.
      if (at >= 0 && at < std::ptrdiff_t(sound.size()))
        value += taps[std::size_t(k + SincHalfWidth - 1)] / sum * sound[std::size_t(at)];
    }
    // Interpolation can overshoot full scale, so the value is clamped to the int16 range.
    shifted[n] = std::int16_t(std::clamp(std::lround(value), -32768L, 32767L));
  }
  return shifted;
}

}  // namespace

double Energy(Span samples) {
  double sum = 0;
  for (const std::int16_t s : samples) sum += double(s) * s;
  return sum;
}

double Dot(const std::int16_t* a, const std::int16_t* b, std::size_t n) {
  std::int64_t sum = 0;
  // Each int16 product fits in int32, and the int64 sum stays exact for any length used here.
  for (std::size_t i = 0; i < n; ++i) sum += std::int32_t{a[i]} * b[i];
  return double(sum);
}

// energyBefore_[i] holds the energy of the first i samples, so any range's energy is one
// subtraction. samples_ is a span, so the caller's samples must outlive the Recording.
Recording::Recording(Span samples) : samples_(samples), energyBefore_(samples.size() + 1, 0) {
  for (std::size_t i = 0; i < samples.size(); ++i)
    energyBefore_[i + 1] = energyBefore_[i] + double(samples[i]) * samples[i];
}

double Recording::EnergyOf(std::size_t from, std::size_t to) const {
  return energyBefore_[to] - energyBefore_[from];
}

Match Recording::First(Span sound, std::size_t from, double enough, std::size_t settle) const {
  const double soundEnergy = Energy(sound);
  // A silent sound never matches. The scan ends at the last lag where the whole sound fits.
  for (std::size_t lag = from; soundEnergy > 0 && lag + sound.size() <= samples_.size(); ++lag) {
    const double energy = EnergyOf(lag, lag + sound.size());
    // This is a normalised correlation between -1 and 1, and silent stretches are skipped to avoid
    // dividing by zero. The first lag that reaches `enough` is then refined over the next `settle`
    // lags.
    if (energy > 0 &&
        Dot(sound.data(), samples_.data() + lag, sound.size()) / std::sqrt(soundEnergy * energy) >=
            enough)
      return Best(sound, lag, lag + settle);
  }
  return {};
}

Match Recording::Best(Span sound, std::size_t from, std::size_t to) const {
  Match best;
  const double soundEnergy = Energy(sound);
  if (soundEnergy <= 0 || sound.size() > samples_.size()) return best;
  // Only lags where the sound fits are tried. If `from` is past `to`, the result keeps a
  // correlation of -1.
  to = std::min(to, samples_.size() - sound.size());
  for (std::size_t lag = from; lag <= to; ++lag) {
    const double energy = EnergyOf(lag, lag + sound.size());
    if (energy <= 0) continue;
    const double correlation =
        Dot(sound.data(), samples_.data() + lag, sound.size()) / std::sqrt(soundEnergy * energy);
    // A strict comparison keeps the earliest lag on a tie.
    if (correlation > best.correlation) best = {lag, correlation};
  }
  return best;
}

Fractional::Fractional(Span sound) {
  versions_.emplace_back(sound.begin(), sound.end());
  for (int f = 1; f < Fractions; ++f) versions_.push_back(ShiftedBy(sound, double(f) / Fractions));
}

Match Fractional::Best(const Recording& recording, std::size_t start, std::size_t length,
                       std::size_t from, std::size_t to) const {
  Match best;
  for (const auto& version : versions_) {
    // Every version is compared over the same stretch, and the fraction that correlates best wins.
    const Match match = recording.Best(Span(version).subspan(start, length), from, to);
    if (match.correlation > best.correlation) best = match;
  }
  return best;
}

double Fractional::Projected(const Recording& recording, std::size_t lag, std::size_t start,
                             std::size_t length) const {
  double best = 0;
  for (const auto& version : versions_) {
    const double product = Dot(version.data() + start, recording.samples().data() + lag, length);
    const double energy = Energy(Span(version).subspan(start, length));
    // product²/energy is the energy of the recording's projection onto this version. A negative
    // product counts as nothing.
    if (product > 0 && energy > 0) best = std::max(best, product * product / energy);
  }
  return best;
}

}  // namespace nadrasil::wine
