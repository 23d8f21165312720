// SPDX-License-Identifier: GPL-3.0-or-later
// Synthetic learners reciting a chapter's stand-in verses from memory: espeak-ng voices other than
// the stand-in reciter's, at other speeds and pitches, with the slips a learner makes, each
// recording with its truth. Made at run time from a seed, the same on every run.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace nadrasil::testing {

struct LearnerVoice {
  std::string variant;  // espeak-ng's, read with its Arabic voice: "m3", "f2", ...
  int speed = 120;      // words per minute
  int pitch = 50;       // 0..99
  double echo = 0;      // the room's reverberation time (to -60 dB) in seconds; 0 for none
};

enum class Slip { None, SkipVerse, ForeignVerse, Stall, HalfLineTwice, Silence, NoiseAlone };

// A half-line as the learner recited it: its span in the recording, and the reciter's span of the
// same half-line in the chapter's decoded recitation. `verse` is -1 for a verse from elsewhere.
struct RecitedHalfLine {
  int verse = 0, half = 0;
  std::uint32_t first = 0, last = 0;
  std::uint32_t reciterFirst = 0, reciterLast = 0;
};

struct LearnerRecording {
  std::vector<std::int16_t> pcm;  // 8000 Hz mono
  std::vector<RecitedHalfLine> halfLines;
  Slip slip = Slip::None;
  int slipVerse = -1;          // the verse skipped, stalled in, half-line repeated, or before
                               // which the foreign verse came
  std::uint32_t slipFrom = 0;  // the sample the slip can first be told from: the start of the
                               // verse after the skipped one, of the foreign verse, of the
                               // stall's silence, of the second reading
};

inline constexpr double Clean = std::numeric_limits<double>::infinity();

// The chapter recited by `voice`, with `slip` at a verse of the chapter's middle, white noise
// `snrDb` below the speech's mean power; pauses, level, each verse's tempo (within 12% of the
// voice's speed) and the room's echo drawn from `seed`.
LearnerRecording MakeLearner(int chapter, const LearnerVoice& voice, Slip slip, double snrDb,
                             unsigned seed);

// Voices unlike the stand-in reciter's (espeak-ng's plain Arabic voice at pitch 42), some in a
// room that echoes.
std::vector<LearnerVoice> LearnerVoices();

}  // namespace nadrasil::testing
