// SPDX-License-Identifier: GPL-3.0-or-later
// Sound made in the test, 8000 Hz mono 16-bit, to encode into recitation clips.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace nadrasil::testing {

// A sung vowel: a glottal pulse train gliding from 100 to 160 Hz through three formants, with a
// slow swell. Deterministic, voiced and speech-like in spectrum.
inline std::vector<std::int16_t> SyntheticVowel(double seconds, double peak = 9000) {
  const int count = int(seconds * 8000);
  constexpr std::array<std::pair<double, double>, 3> formants{
      {{700, 110}, {1220, 120}, {2600, 160}}};
  std::vector<double> signal(std::size_t(count), 0.0);
  double phase = 0;
  for (int n = 0; n < count; ++n) {
    const double t = double(n) / count;
    const double f0 = 100 + 60 * t;
    phase += 2 * std::numbers::pi * f0 / 8000;
    double sample = 0;
    for (int h = 1; h * f0 < 3500; ++h) {
      const double f = h * f0;
      double gain = 1.0 / h;  // a falling source spectrum
      for (const auto& [centre, width] : formants)
        gain *= 1 + 4 / (1 + std::pow((f - centre) / width, 2));
      sample += gain * std::sin(h * phase);
    }
    signal[std::size_t(n)] = sample * std::sin(std::numbers::pi * t);  // swell in and out
  }
  const double top = *std::max_element(
      signal.begin(), signal.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
  std::vector<std::int16_t> pcm(signal.size());
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = std::int16_t(std::lround(signal[i] / std::abs(top) * peak));
  return pcm;
}

// A square wave between the two ends of the 16-bit range, `period` samples long.
inline std::vector<std::int16_t> FullScaleSquareWave(double seconds, int period) {
  std::vector<std::int16_t> pcm(std::size_t(seconds * 8000));
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = (i % period) < std::size_t(period / 2) ? std::int16_t(32767) : std::int16_t(-32768);
  return pcm;
}

}  // namespace nadrasil::testing
