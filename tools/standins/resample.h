// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <numeric>
#include <span>
#include <vector>

namespace nadrasil::tools {

// Band-limited resampling by a Blackman-windowed sinc, one filter per output phase: plain double
// arithmetic in a fixed order, so the same input gives the same output bytes on every run.
inline std::vector<double> Resample(std::span<const double> input, int fromRate, int toRate,
                                    double cutoffHz, int halfTaps = 48) {
  const int divisor = std::gcd(fromRate, toRate);
  const long up = toRate / divisor,
             down = fromRate / divisor;       // output m sits at input m * down / up
  const double cutoff = cutoffHz / fromRate;  // cycles per input sample
  std::vector<std::vector<double>> phases(std::size_t(up),
                                          std::vector<double>(2 * std::size_t(halfTaps)));
  for (long phase = 0; phase < up; ++phase) {
    const double fraction = double(phase) / double(up);
    for (int tap = 0; tap < 2 * halfTaps; ++tap) {
      const double x = tap - halfTaps + 1 - fraction;  // distance from the output instant
      const double sinc = x == 0 ? 1.0
                                 : std::sin(std::numbers::pi * 2 * cutoff * x) /
                                       (std::numbers::pi * 2 * cutoff * x);
      const double w = (x + halfTaps) / (2.0 * halfTaps);
      const double blackman = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * w) +
                              0.08 * std::cos(4 * std::numbers::pi * w);
      phases[std::size_t(phase)][std::size_t(tap)] = 2 * cutoff * sinc * blackman;
    }
  }
  const std::size_t outputs = std::size_t(double(input.size()) * up / down);
  std::vector<double> output(outputs);
  for (std::size_t m = 0; m < outputs; ++m) {
    const long position = long(m) * down;
    const long base = position / up;
    const std::vector<double>& filter = phases[std::size_t(position % up)];
    double sum = 0;
    for (int tap = 0; tap < 2 * halfTaps; ++tap) {
      const long n = base + tap - halfTaps + 1;
      if (n >= 0 && n < long(input.size())) sum += filter[std::size_t(tap)] * input[std::size_t(n)];
    }
    output[m] = sum;
  }
  return output;
}

}  // namespace nadrasil::tools
