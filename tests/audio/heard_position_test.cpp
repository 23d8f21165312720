// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/heard_position.h"

#include <gtest/gtest.h>

#include <optional>

namespace nadrasil {
namespace {

struct Case {
  std::size_t heard, clipSamples;
  Playback how;
  std::optional<std::size_t> expected;
};

// A clip at 8000 samples per second; a repeat's pause is half a second, 4000 samples.
TEST(HeardClipSample, MapsWhatIsHeardBackToTheRecording) {
  constexpr Playback Once{1.0, false}, Repeat{1.0, true}, Half{0.5, false}, HalfRepeat{0.5, true};
  constexpr Playback Slow{0.75, false};
  const Case cases[] = {
      {0, 8000, Once, 0},
      {7999, 8000, Once, 7999},
      {8000, 8000, Once, std::nullopt},    // ended: trailing silence
      {8000, 8000, Repeat, std::nullopt},  // the pause
      {11999, 8000, Repeat, std::nullopt},
      {12000, 8000, Repeat, 0},  // the second hearing
      {12005, 8000, Repeat, 5},
      {1000, 8000, Half, 500},
      {15999, 8000, Half, 7999},
      {16000, 8000, Half, std::nullopt},
      {20000 + 2, 8000, HalfRepeat, 1},
      {4000, 6000, Slow, 3000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HeardClipSample(c.heard, c.clipSamples, 8000, c.how), c.expected)
        << c.heard << " of " << c.clipSamples << " at speed " << c.how.speed
        << (c.how.repeat ? ", repeated" : "");
}

}  // namespace
}  // namespace nadrasil
