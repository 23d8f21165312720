// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <span>
#include <variant>
#include <vector>

#include "content/verse_table.h"

namespace nadrasil {

// Which hearing a step belongs to, to be announced: the `number`th of `of`, of its verse alone
// or of the passage (the chosen verses one after another). In a plan that repeats until stopped,
// `of` is 0 and the session counts the hearings (PracticeSession::Pass).
struct Hearing {
  int number = 1;
  int of = 1;
  bool ofPassage = false;

  bool operator==(const Hearing&) const = default;
};

// Plays the recitation's samples `first` to `last` (inclusive) at `speed`, the voice at its own
// pitch, marking the verse of `row` as recited; row 0 marks none (the whole recitation, or what
// comes before its first verse).
struct ReciteStep {
  std::size_t first = 0;
  std::size_t last = 0;
  int row = 0;
  double speed = 1.0;
  Hearing hearing;
  bool prompt = false;  // the reciter's next words, given to a learner reciting from memory

  bool operator==(const ReciteStep&) const = default;
};

// Silence while the learner says the verse of `row` just heard, marked as the learner's turn.
struct TurnStep {
  int row = 0;
  std::chrono::milliseconds length{};
  Hearing hearing;

  bool operator==(const TurnStep&) const = default;
};

// Silence between two hearings; nothing is marked.
struct GapStep {
  std::chrono::milliseconds length{};

  bool operator==(const GapStep&) const = default;
};

using PracticeStep = std::variant<ReciteStep, TurnStep, GapStep>;

// Recitals whose spans follow on from each other at one speed are heard as one stretch of the
// recording, with nothing left out between them.
struct PracticePlan {
  std::vector<PracticeStep> steps;
  // After the last step, the first comes again, until the session is stopped. A plan of a single
  // recital comes again after the sound output's own breath (RepeatPauseMs).
  bool repeats = false;

  bool operator==(const PracticePlan&) const = default;
};

// How long the learner's turn after a verse lasts, against the verse as heard (at the speed
// chosen).
enum class TurnLength { None, AsTheVerse, OneAndAHalf, Twice };

// The speeds a learner may choose, the voice at its own pitch.
inline constexpr double PracticeSpeeds[] = {0.5, 0.75, 1.0, 1.25};
// The speed of every verb played "slowly" (ببطء).
inline constexpr double SlowSpeed = 0.75;
// Hearing counts are held to this many, and gaps to this long.
inline constexpr int MostHearings = 99;
inline constexpr std::chrono::milliseconds LongestGap{60'000};

// What the learner chose to practise. Verses are indexes into the chapter's verse lines.
struct PracticeChoice {
  std::size_t firstVerse = 0;
  std::size_t lastVerse = 0;
  int timesEach = 1;      // hearings of each verse alone, all of one verse's before the next's
  int timesTogether = 0;  // then hearings of the whole passage
  TurnLength turn = TurnLength::None;  // after every verse heard
  std::chrono::milliseconds gap{};     // silence between two hearings
  double speed = 1.0;                  // one of PracticeSpeeds
};

// A chapter's verse lines, and how many samples its decoded recitation holds.
struct RecitedChapter {
  std::span<const VerseLine> verses;
  std::size_t recordedSamples = 0;
};

// The steps of a choice. A range that runs past the chapter's last verse is cut there; one that
// starts past it, runs backwards, or a speed not among PracticeSpeeds gives an empty plan, as do
// counts of zero. Spans are cut at the recording's end, and a verse wholly beyond it is left out.
PracticePlan PlanPractice(const PracticeChoice& choice, const RecitedChapter& chapter);

// The ways of hearing the recitation that a single menu entry, key or click asks for.
enum class RecitalKind {
  WholeClip,     // the whole recording, no verse marked
  OneVerse,      // `verse` alone
  FollowAlong,   // the recording from `verse` on to its end, each verse marked as it is heard
  Talqeen,       // each verse from `verse` on, each followed by the learner's turn as long as it
  TestYourself,  // each verse from `verse` on, the learner's turn as long as it before it
};

struct Recital {
  RecitalKind kind = RecitalKind::WholeClip;
  std::size_t verse = 0;  // an index into the chapter's verse lines
  double speed = 1.0;
  // Again and again until stopped (the whole clip and one verse only).
  bool repeat = false;

  bool operator==(const Recital&) const = default;
};

// The plan of a recital. Follow-along from the first verse is the whole recording, what precedes
// that verse unmarked; from any verse, each verse stays marked through the pause after it. A verse
// beyond the chapter or the recording gives an empty plan.
PracticePlan PlanRecital(const Recital& recital, const RecitedChapter& chapter);

// Testing oneself on the verses from `first` to the chapter's last: at each verse the learner's
// turn comes first, to say it from memory, as long as the verse heard at `speed` by `turn`; then
// the verse is recited, to check the saying by. With TurnLength::None the recitals are left, as
// in talqeen without turns. A verse the recording does not reach is left out, as is a speed not
// among PracticeSpeeds.
PracticePlan PlanTestYourself(std::size_t first, TurnLength turn, double speed,
                              const RecitedChapter& chapter);

}  // namespace nadrasil
