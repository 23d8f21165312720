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
// pitch, marking the verse of `row` as recited.
struct ReciteStep {
  std::size_t first = 0;
  std::size_t last = 0;
  int row = 0;
  double speed = 1.0;
  Hearing hearing;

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

struct PracticePlan {
  std::vector<PracticeStep> steps;
  // After the last step, the first comes again, until the session is stopped.
  bool repeats = false;

  bool operator==(const PracticePlan&) const = default;
};

// How long the learner's turn after a verse lasts, against the verse as heard (at the speed
// chosen).
enum class TurnLength { None, AsTheVerse, OneAndAHalf, Twice };

// The speeds a learner may choose, the voice at its own pitch.
inline constexpr double PracticeSpeeds[] = {0.5, 0.75, 1.0, 1.25};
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

// The verse verbs as plans. Follow-along is every verse from `from` to the chapter's end (from 0,
// the whole chapter); talqeen is the same, each verse followed by the learner's turn as long as
// itself; a repeated verse comes again after RepeatPauseMs until stopped.
PracticePlan OneVersePlan(std::size_t verse, double speed, const RecitedChapter& chapter);
PracticePlan RepeatedVersePlan(std::size_t verse, double speed, const RecitedChapter& chapter);
PracticePlan FollowAlongPlan(std::size_t from, double speed, const RecitedChapter& chapter);
PracticePlan TalqeenPlan(std::size_t from, double speed, const RecitedChapter& chapter);

}  // namespace nadrasil
