// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/windows/wine_hearing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/windows/sound_search.h"

namespace nadrasil::wine {
namespace {

constexpr double RequiredCorrelation = 0.9;
// The first quarter-second found in the recording places the sound: long enough that nothing
// else in a recitation resembles it.
constexpr std::size_t Anchor = Rate / 4;
constexpr std::size_t AnchorTries = 12;
// Each piece is looked for around where the pieces before it say it should be: up to a second
// earlier (sound left out, or pieces out of order) and two seconds later (silences put in).
constexpr std::size_t LookEarlier = Rate;
constexpr std::size_t LookLater = 2 * Rate;
// Most pieces are where the one before them says: looked for there first, the search is short.
constexpr std::size_t LookNear = Rate * 5 / 1000;
constexpr double SurelyThere = 0.95;
// Shorter shifts between two pieces are the recording's own resampling, not a dropout.
constexpr std::size_t SmallestDropout = Rate * 2 / 1000;
// Between two pieces heard, the recording may hold the expected sound a little louder (the
// resampling's unevenness) and, besides it, only silence: 30 dB under the expected sound. A
// piece played twice comes out at least half as loud again.
constexpr double LouderAtMost = 1.3;
constexpr double QuietBelow = 30;
// Where a dropout has spoilt a piece, what sound is left is mostly the piece's own, ten
// milliseconds at a time, but for a warp of the sound shorter than this.
constexpr double ExplainedAtLeast = 0.5;
constexpr std::size_t Part = Rate / 100;
constexpr std::size_t LongestWarp = Rate * 15 / 100;

std::string Seconds(std::size_t samples) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", double(samples) / Rate);
  return text;
}

// One hearing being judged: the expected sound, the recording, and what has been found.
class Judge {
 public:
  Judge(Span expected, Span recorded, Hearing& hearing)
      : expected_(expected), recording_(recorded), fractional_(expected), hearing_(hearing) {}

  // The expected sound's audible pieces; false if it has none.
  bool Divide() {
    const double meanPower = Energy(expected_) / double(std::max<std::size_t>(expected_.size(), 1));
    double energy = 0;
    for (std::size_t start = 0; start + Piece <= expected_.size(); start += Piece) {
      if (!Audible(start, Piece, meanPower)) continue;
      hearing_.pieces.push_back({start, std::nullopt});
      energy += Energy(expected_.subspan(start, Piece));
    }
    audiblePower_ = energy / double(std::max<std::size_t>(hearing_.pieces.size() * Piece, 1));
    meanPower_ = meanPower;
    return !hearing_.pieces.empty();
  }

  // Where the recording is behind the expected sound: from the first hearing of its first
  // audible quarter-second that is heard at all (a repeated clip is heard again later).
  std::optional<std::ptrdiff_t> Place() const {
    std::size_t tries = 0;
    for (std::size_t start = 0; tries < AnchorTries && start + Anchor <= expected_.size();
         start += Anchor) {
      if (!Audible(start, Anchor, meanPower_)) continue;
      ++tries;
      const Match match =
          recording_.First(expected_.subspan(start, Anchor), 0, RequiredCorrelation, Piece);
      if (match.correlation >= RequiredCorrelation)
        return std::ptrdiff_t(match.lag) - std::ptrdiff_t(start);
    }
    return std::nullopt;
  }

  // Each piece in its place, in order, and the dropouts between them.
  void FindPieces(std::ptrdiff_t delay) {
    std::size_t outOfOrder = 0;
    for (Hearing::Piece& piece : hearing_.pieces) {
      const auto match = Find(piece.start, std::ptrdiff_t(piece.start) + delay);
      if (!match) continue;
      if (!found_.empty() && match->lag < found_.back().lag) {
        if (outOfOrder++ == 0)
          hearing_.faults.push_back("out of order: the sound at " + Seconds(piece.start) +
                                    " of the expected sound came before that at " +
                                    Seconds(found_.back().start));
        continue;  // not heard in its place
      }
      piece.lag = match->lag;
      ++hearing_.heard;
      if (!found_.empty()) Measure(found_.back(), piece);
      found_.push_back({piece.start, match->lag});
      delay = std::ptrdiff_t(match->lag) - std::ptrdiff_t(piece.start);
    }
    if (outOfOrder > 1)
      hearing_.faults.back() += " (" + std::to_string(outOfOrder) + " pieces out of order)";
    if (hearing_.heard * 4 < hearing_.Audible())
      hearing_.faults.push_back("too little of it was heard: " + std::to_string(hearing_.heard) +
                                " of " + std::to_string(hearing_.Audible()) + " pieces");
    double heardEnergy = 0, expectedEnergy = 0;
    for (const Found& f : found_) {
      heardEnergy += recording_.EnergyOf(f.lag, f.lag + Piece);
      expectedEnergy += Energy(expected_.subspan(f.start, Piece));
    }
    level_ = expectedEnergy > 0 ? heardEnergy / expectedEnergy : 1;
  }

  // Nothing but the expected sound and silence: from the start to the first piece heard, from
  // each piece heard to the next and from the last to the end, the recording holds no more sound
  // than the expected sound there (at the level the pieces heard came at). The pieces at both ends
  // are taken in: a dropout in one of them may have placed it a little off.
  void NothingElse() {
    if (found_.empty()) return;
    std::size_t louder = 0;
    const auto check = [&](std::size_t from, std::size_t to, std::size_t expectedFrom,
                           std::size_t expectedTo) {
      if (to <= from) return;
      const double allowed =
          LouderAtMost * level_ *
              Energy(expected_.subspan(expectedFrom, expectedTo - expectedFrom)) +
          QuietPower() * double(to - from);
      const double heard = recording_.EnergyOf(from, to);
      if (heard <= allowed || louder++ > 0) return;
      hearing_.faults.push_back("sound out of place, from " + Seconds(from) + " to " + Seconds(to) +
                                " of the recording: loudness " +
                                std::to_string(int(std::sqrt(heard / double(to - from)))) +
                                " where the expected sound in order has " +
                                std::to_string(int(std::sqrt(allowed / double(to - from)))) +
                                " at most");
    };
    check(0, found_.front().lag + Piece, 0, found_.front().start + Piece);
    for (std::size_t i = 1; i < found_.size(); ++i)
      if (found_[i].lag > found_[i - 1].lag + Piece)
        check(found_[i - 1].lag, found_[i].lag + Piece, found_[i - 1].start,
              found_[i].start + Piece);
    check(found_.back().lag, recording_.size(), found_.back().start, expected_.size());
    if (louder > 1) hearing_.faults.back() += " and " + std::to_string(louder - 1) + " more such";
  }

  // Where pieces were not heard, a dropout put silence in their place or, for a moment, sound
  // that the resampling warped; a longer stretch of other sound in their place is a fault. Each
  // piece is looked for where the piece heard before it says, and where the one after it says (a
  // dropout may lie between); where sound was left out, the pieces between have no place.
  void NoOtherSound() {
    std::size_t worst = 0, worstAt = 0;
    auto run = hearing_.pieces.begin();
    while (run != hearing_.pieces.end()) {
      if (run->lag) {
        ++run;
        continue;
      }
      const auto end =
          std::find_if(run, hearing_.pieces.end(), [](const auto& p) { return bool(p.lag); });
      const Hearing::Piece* before = run == hearing_.pieces.begin() ? nullptr : &*(run - 1);
      const Hearing::Piece* after = end == hearing_.pieces.end() ? nullptr : &*end;
      const bool leftOut =
          before && after &&
          std::ptrdiff_t(*after->lag - *before->lag) + std::ptrdiff_t(SmallestDropout) <
              std::ptrdiff_t(after->start - before->start);
      std::size_t other = 0;
      for (; run != end; ++run) {
        const auto placeBefore = PlaceBy(before, run->start),
                   placeAfter = PlaceBy(after, run->start);
        const bool unlike = !leftOut && (placeBefore || placeAfter) &&
                            (!placeBefore || OtherSound(run->start, *placeBefore)) &&
                            (!placeAfter || OtherSound(run->start, *placeAfter));
        other = unlike ? other + 1 : 0;
        if (other > worst) worst = other, worstAt = run->start + Piece - other * Piece;
      }
    }
    if (worst >= LongestWarp / Piece)
      hearing_.faults.push_back("sound out of place: from " + Seconds(worstAt) +
                                " of the expected sound, " +
                                std::to_string(worst * Piece * 1000 / Rate) +
                                " ms of other sound were heard in its place");
  }

 private:
  struct Found {
    std::size_t start, lag;
  };

  bool Audible(std::size_t start, std::size_t length, double meanPower) const {
    return Energy(expected_.subspan(start, length)) / double(length) >= meanPower / 100;
  }

  double QuietPower() const { return level_ * audiblePower_ / (QuietBelow * QuietBelow); }

  // The piece from `start`, looked for around `there`: near it first, then, a steady vowel
  // resembling itself a period later, by the quarter-second from it, which says where it is. (A
  // quarter-second's sound lies mostly below the frequencies a fraction of a sample spoils.)
  std::optional<Match> Find(std::size_t start, std::ptrdiff_t there) const {
    const auto from = [there](std::size_t before) {
      return std::size_t(std::max<std::ptrdiff_t>(0, there - std::ptrdiff_t(before)));
    };
    Match match = fractional_.Best(recording_, start, Piece, from(LookNear), from(0) + LookNear);
    if (match.correlation < SurelyThere) {
      const Match wide =
          recording_.Best(expected_.subspan(start, std::min(Anchor, expected_.size() - start)),
                          from(LookEarlier), from(0) + LookLater);
      if (wide.correlation < RequiredCorrelation) return std::nullopt;
      match = fractional_.Best(recording_, start, Piece,
                               wide.lag - std::min<std::size_t>(wide.lag, 1), wide.lag + 1);
    }
    if (match.correlation < RequiredCorrelation) return std::nullopt;
    return match;
  }

  // The dropout between two pieces heard one after the other, if any.
  void Measure(const Found& before, const Hearing::Piece& piece) {
    const auto shift =
        std::ptrdiff_t(*piece.lag - before.lag) - std::ptrdiff_t(piece.start - before.start);
    if (shift >= std::ptrdiff_t(SmallestDropout)) {
      ++hearing_.gaps;
      hearing_.gapSeconds += double(shift) / Rate;
    } else if (-shift >= std::ptrdiff_t(SmallestDropout)) {
      hearing_.lostSeconds += double(-shift) / Rate;
    }
  }

  // Where the piece from `start` lies by a piece heard.
  static std::optional<std::size_t> PlaceBy(const Hearing::Piece* heard, std::size_t start) {
    if (!heard) return std::nullopt;
    const auto at =
        std::ptrdiff_t(*heard->lag) + std::ptrdiff_t(start) - std::ptrdiff_t(heard->start);
    return at < 0 ? std::nullopt : std::optional<std::size_t>(at);
  }

  // Whether the recording from `at` holds sound that is mostly not the piece from `start`, ten
  // milliseconds at a time within a shift too small to call a dropout. Past the recording's end,
  // nothing is heard at all.
  bool OtherSound(std::size_t start, std::size_t at) const {
    if (at + Piece + SmallestDropout > recording_.size()) return false;
    const double heard = recording_.EnergyOf(at, at + Piece);
    if (heard <= QuietPower() * Piece) return false;
    double projected = 0;
    for (std::size_t part = 0; part < Piece; part += Part) {
      double best = 0;
      for (std::size_t lag = at + part - std::min(at + part, SmallestDropout);
           lag <= at + part + SmallestDropout; ++lag)
        best = std::max(best, fractional_.Projected(recording_, lag, start + part, Part));
      projected += best;
    }
    return projected < ExplainedAtLeast * heard;
  }

  Span expected_;
  Recording recording_;
  Fractional fractional_;
  Hearing& hearing_;
  double meanPower_ = 0;
  double audiblePower_ = 0;
  double level_ = 1;
  std::vector<Found> found_;
};

std::vector<std::int16_t> UpToStop(std::vector<std::int16_t> sound, double after) {
  sound.resize(std::min(sound.size(), std::size_t((after + StopSlackSeconds) * Rate)));
  return sound;
}

}  // namespace

std::optional<double> Hearing::ShiftAt(std::size_t at) const {
  const Piece* before = nullptr;
  for (const Piece& piece : pieces) {
    if (!piece.lag) continue;
    if (piece.start < at) {
      before = &piece;
      continue;
    }
    if (!before) return std::nullopt;
    return (double(*piece.lag) - double(piece.start) - double(*before->lag) +
            double(before->start)) /
           Rate;
  }
  return std::nullopt;
}

std::size_t Hearing::AudibleFrom(std::size_t from) const {
  return std::size_t(std::count_if(pieces.begin(), pieces.end(),
                                   [from](const Piece& p) { return p.start >= from; }));
}

std::size_t Hearing::HeardFrom(std::size_t from) const {
  return std::size_t(std::count_if(pieces.begin(), pieces.end(),
                                   [from](const Piece& p) { return p.start >= from && p.lag; }));
}

double Hearing::MissingAtEndSeconds() const {
  if (pieces.empty()) return 0;
  const auto last =
      std::find_if(pieces.rbegin(), pieces.rend(), [](const Piece& p) { return bool(p.lag); });
  const std::size_t end = pieces.back().start + wine::Piece;
  return double(end - (last == pieces.rend() ? pieces.front().start : last->start + wine::Piece)) /
         Rate;
}

Hearing Hear(Span expected, Span recorded) {
  Hearing hearing;
  Judge judge(expected, recorded, hearing);
  if (!judge.Divide()) {
    hearing.faults.push_back("the expected sound is silent");
    return hearing;
  }
  const auto delay = judge.Place();
  if (!delay) {
    hearing.faults.push_back("none of it was heard");
    return hearing;
  }
  judge.FindPieces(*delay);
  judge.NothingElse();
  judge.NoOtherSound();
  return hearing;
}

Hearing HearStopped(Span clip, Span recording, double after) {
  return Hear(UpToStop({clip.begin(), clip.end()}, after), recording);
}

Hearing HearRepeated(Span clip, Span recording, double after) {
  std::vector<std::int16_t> twice(clip.begin(), clip.end());
  twice.resize(clip.size() + RepeatPause, 0);
  twice.insert(twice.end(), clip.begin(), clip.end());
  Hearing hearing = Hear(UpToStop(std::move(twice), after), recording);
  const std::size_t again = clip.size() + RepeatPause;
  if (hearing.HeardFrom(again) == 0 || hearing.HeardFrom(again) * 4 < hearing.AudibleFrom(again))
    hearing.faults.push_back(
        "the clip was not heard again: " + std::to_string(hearing.HeardFrom(again)) + " of " +
        std::to_string(hearing.AudibleFrom(again)) + " pieces");
  // A dropout can only lengthen the pause; 20 ms less is the recording's own unevenness.
  if (const auto shift = hearing.ShiftAt(again); shift && *shift < -0.02)
    hearing.faults.push_back("the pause between the hearings is " +
                             std::to_string(int(std::lround(*shift * 1000))) +
                             " ms shorter than half a second");
  return hearing;
}

}  // namespace nadrasil::wine
