// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Measurements of recorded speech at 8000 Hz that tell whether two recordings carry the same
// voice at different speeds: where the sound is, its fundamental and its long-term spectrum. Kept
// apart from the code that makes the sound, so that tests compare it with something of their own.
namespace nadrasil::testing {

inline constexpr int VoiceRate = 8000;

// Root mean square of consecutive 10 ms windows.
std::vector<double> Loudness(std::span<const std::int16_t> samples);

// The starts and ends, in samples, of the stretches whose 10 ms loudness exceeds `threshold`:
// start, end, start, end, ...
std::vector<double> LoudEdges(std::span<const std::int16_t> samples, double threshold);

struct Pitch {
  double hertz = 0;
  double clarity = 0;  // the correlation at the period: near 1 for a steady voice
};

// The fundamental between 60 and 400 Hz from the strongest autocorrelation peak, refined by a
// parabola through it and its neighbours.
Pitch FundamentalOf(std::span<const std::int16_t> window);

// The ratios of the fundamentals of `stretched` to those of `original`, 64 ms window by window:
// the original's window at originalStart + t against the stretched one at
// stretchedStart + stretch * t, wherever both are clearly voiced.
std::vector<double> AlignedPitchRatios(std::span<const std::int16_t> original,
                                       std::size_t originalStart,
                                       std::span<const std::int16_t> stretched,
                                       std::size_t stretchedStart, double stretch);

// Mean power of Hann-windowed 256-sample frames in 16 bands of 250 Hz, in decibels relative to
// the total.
std::vector<double> LongTermSpectrum(std::span<const std::int16_t> samples);

// The power-weighted mean frequency of a LongTermSpectrum, in hertz.
double SpectralCentroid(const std::vector<double>& bandsInDecibels);

inline constexpr double SpectrumBandHertz = 250;

}  // namespace nadrasil::testing
