// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the recitation follower over a synthetic learner as if the sound arrived live, frame by
// frame, and scores it against the learner's truth.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "learning/recitation_follower.h"
#include "tests/support/synthetic_learner.h"

namespace nadrasil::testing {

struct FollowScore {
  int framesChecked = 0, framesIdentified = 0;  // inside recited half-lines, verse right
  std::vector<double> positionErrors;           // seconds, where the verse was right
  std::vector<FollowEvent> events;
  bool slipFound = false;  // the slip's event, in time; true when there was no slip
  bool slipSoft = false;   // found, but told only as likely
  int falseAlarms = 0;     // events a clean learner should not cause, and starts of wrong verses
  int softHints = 0;       // slips told only as likely that were none
  double seconds = 0;
};

// The frames of a verse's first this many seconds go unchecked: the follower needs some voice
// before it can tell a verse (and, on the first, a little more to choose the learner's warp).
inline constexpr double FirstVerseGrace = 2.0, VerseGrace = 0.4;

inline FollowScore ScoreFollowing(const RecitationReference& reference,
                                  const LearnerRecording& learner) {
  using Kind = FollowEvent::Kind;
  FollowScore score;
  RecitationFollower follower(reference);
  score.seconds = double(learner.pcm.size()) / 8000;
  std::size_t line = 0;
  for (std::size_t start = 0; start + FrameHop <= learner.pcm.size(); start += FrameHop) {
    const long before = follower.Frames();
    follower.Listen(std::span(learner.pcm).subspan(start, FrameHop), score.events);
    if (follower.Frames() == before) continue;
    const std::uint32_t centre =
        std::uint32_t((follower.Frames() - 1) * FrameHop + FrameLength / 2);
    while (line < learner.halfLines.size() && learner.halfLines[line].last < centre) ++line;
    if (line == learner.halfLines.size()) continue;
    const RecitedHalfLine& half = learner.halfLines[line];
    if (half.verse < 0 || centre < half.first) continue;
    const bool firstOfVerse =
        half.half == 0 && (line == 0 || learner.halfLines[line - 1].verse != half.verse);
    const double grace = line == 0 ? FirstVerseGrace : VerseGrace;
    if (firstOfVerse && centre < half.first + grace * 8000) continue;
    ++score.framesChecked;
    const auto where = follower.Where();
    if (!where || where->verse != half.verse) continue;
    ++score.framesIdentified;
    const double share = double(centre - half.first) / double(half.last - half.first);
    const double truth = half.reciterFirst + share * (half.reciterLast - half.reciterFirst);
    score.positionErrors.push_back(std::abs(double(where->sample) - truth) / 8000);
  }

  const double from = double(learner.slipFrom) / 8000;
  auto found = [&](Kind kind, int verse, double least, double most) {
    const auto event =
        std::find_if(score.events.begin(), score.events.end(), [&](const FollowEvent& event) {
          return event.kind == kind && event.verse == verse && event.seconds >= from + least &&
                 event.seconds <= from + most;
        });
    score.slipSoft = event != score.events.end() && event->soft;
    return event != score.events.end();
  };
  switch (learner.slip) {
    case Slip::None:
      score.slipFound = true;
      break;
    case Slip::SkipVerse:
      score.slipFound = found(Kind::Skip, learner.slipVerse, 0, 2.5);
      break;
    case Slip::ForeignVerse:
      score.slipFound = found(Kind::Foreign, learner.slipVerse, 0, 5);
      break;
    case Slip::Stall:
      score.slipFound = found(Kind::Prompt, learner.slipVerse, 3, 3.5);
      break;
    case Slip::HalfLineTwice:
      score.slipFound = found(Kind::Repeat, learner.slipVerse, 0, 3);
      break;
    case Slip::Silence:
    case Slip::NoiseAlone:
      score.slipFound = score.events.empty();
      break;
  }
  // What a learner reciting in order causes: a start and an end of each verse recited.
  std::vector<int> recited;
  for (const RecitedHalfLine& half : learner.halfLines)
    if (half.verse >= 0 && (recited.empty() || recited.back() != half.verse))
      recited.push_back(half.verse);
  bool slipEventSeen = false;
  for (const FollowEvent& event : score.events) {
    const bool isSlipEvent = !slipEventSeen && learner.slip != Slip::None &&
                             event.verse == learner.slipVerse &&
                             ((learner.slip == Slip::SkipVerse && event.kind == Kind::Skip) ||
                              (learner.slip == Slip::ForeignVerse && event.kind == Kind::Foreign) ||
                              (learner.slip == Slip::Stall &&
                               (event.kind == Kind::Stall || event.kind == Kind::Prompt)) ||
                              (learner.slip == Slip::HalfLineTwice && event.kind == Kind::Repeat));
    if (isSlipEvent) {
      slipEventSeen = event.kind != Kind::Stall;
      continue;
    }
    if (event.kind == Kind::Start || event.kind == Kind::End) {
      if (std::find(recited.begin(), recited.end(), event.verse) == recited.end())
        ++score.falseAlarms;
      continue;
    }
    ++(event.soft ? score.softHints : score.falseAlarms);
  }
  return score;
}

inline double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

}  // namespace nadrasil::testing
