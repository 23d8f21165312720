// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace nadrasil::tools {

// A recitation that cannot be divided as asked: too few pauses, or no speech at all.
class AlignmentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One verse's span of the recitation, inclusive: its sound with a short margin either side.
struct VerseSpan {
  std::uint32_t firstSample = 0;
  std::uint32_t lastSample = 0;
};

// The pause chosen between two verses, and how clearly it stood out.
struct VerseBoundary {
  std::uint32_t pauseFirst = 0;  // the pause's first and last quiet sample
  std::uint32_t pauseLast = 0;
  double depthDb = 0;  // how far below the voice the pause lies
  // How much worse the best division without this pause scores; 0 means another pause would
  // have done as well, and a division with no other choice is clear beyond doubt (infinity).
  double margin = 0;
};

struct Alignment {
  std::vector<VerseSpan> verses;          // in order
  std::vector<VerseBoundary> boundaries;  // boundaries[i] lies between verses[i] and verses[i + 1]
};

// A margin under this is a close call, worth hearing before it is trusted.
inline constexpr double ClearBoundaryMargin = 0.25;

// Divides an 8000 Hz recitation of `rows` verses from its sound alone. Of the pauses in the
// speech, it takes the rows - 1 that best divide it: long pauses (a verse ends in a longer pause
// than a half-line) and verses of comparable length. Each span holds its verse's whole sound: it
// reaches from the speech into the pause for as long as anything there stands over the background
// (a soft onset, a breath), then a short margin more, and always leaves the pause's middle out.
// Throws AlignmentError when the recording has no speech or too few pauses.
Alignment AlignVerses(std::span<const std::int16_t> samples, int rows);

}  // namespace nadrasil::tools
