// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/windows/wine_hearing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "tests/support/voice_measures.h"

namespace nadrasil::wine {
namespace {

constexpr double RequiredCorrelation = 0.9;
// The first quarter-second found anywhere in the recording places the sound: long enough that
// nothing else in a recitation resembles it.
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
// Where a dropout has spoilt a piece, what sound is left is mostly the piece's own, but for a warp
// of the sound shorter than this.
constexpr double ExplainedAtLeast = 0.5;
constexpr std::size_t Part = Rate / 100;
constexpr std::size_t LongestWarp = Rate * 15 / 100;
constexpr double QuietBelow = 30;
// A slowed clip's length, and its voice.
constexpr double StretchTolerance = 0.03;
constexpr std::size_t FitFrames = 100;    // a second of loudness, 10 ms a frame
constexpr std::size_t FitGapFrames = 50;  // what dropouts may put in between two seconds
constexpr std::size_t FitSlackFrames = 5;
constexpr double PitchTolerance = 0.02;
constexpr double SpectrumToleranceDecibels = 1.5;
constexpr double FaithfulBelowHertz = 3000;  // the sound server's resampling dulls what is above
constexpr std::size_t FewestVoicedWindows = 50;
constexpr std::size_t LoudnessWindow = Rate / 100;  // that of testing::Loudness

using Span = std::span<const std::int16_t>;

double Energy(Span samples) {
  double sum = 0;
  for (const std::int16_t s : samples) sum += double(s) * s;
  return sum;
}

double Dot(const std::int16_t* a, const std::int16_t* b, std::size_t n) {
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += std::int32_t{a[i]} * b[i];
  return double(sum);
}

struct Match {
  std::size_t lag = 0;
  double correlation = -1;
};

// The recording, with the running sums of its energy that make each lag's correlation cheap.
class Recording {
 public:
  explicit Recording(Span samples) : samples_(samples), energyBefore_(samples.size() + 1, 0) {
    for (std::size_t i = 0; i < samples.size(); ++i)
      energyBefore_[i + 1] = energyBefore_[i] + double(samples[i]) * samples[i];
  }
  std::size_t size() const { return samples_.size(); }
  double EnergyOf(std::size_t from, std::size_t to) const {
    return energyBefore_[to] - energyBefore_[from];
  }
  // The first lag from `from` on at which `piece` correlates at least `enough`, taken at its
  // best within a piece's length; a lag past the end when there is none.
  Match First(Span piece, std::size_t from, double enough) const {
    const double pieceEnergy = Energy(piece);
    for (std::size_t lag = from; pieceEnergy > 0 && lag + piece.size() <= samples_.size(); ++lag) {
      const double energy = EnergyOf(lag, lag + piece.size());
      if (energy > 0 && Dot(piece.data(), samples_.data() + lag, piece.size()) /
                                std::sqrt(pieceEnergy * energy) >=
                            enough)
        return Best(piece, lag, lag + Piece);
    }
    return {samples_.size(), -1};
  }
  // The lag from `from` to `to` at which `piece` correlates best.
  Match Best(Span piece, std::size_t from, std::size_t to) const {
    Match best;
    const double pieceEnergy = Energy(piece);
    if (pieceEnergy <= 0 || piece.size() > samples_.size()) return best;
    to = std::min(to, samples_.size() - piece.size());
    for (std::size_t lag = from; lag <= to; ++lag) {
      const double energy = EnergyOf(lag, lag + piece.size());
      if (energy <= 0) continue;
      const double correlation =
          Dot(piece.data(), samples_.data() + lag, piece.size()) / std::sqrt(pieceEnergy * energy);
      if (correlation > best.correlation) best = {lag, correlation};
    }
    return best;
  }

 private:
  Span samples_;
  std::vector<double> energyBefore_;
};

// The sound server resamples what Wine mixes at its own rate, so the recording's samples fall
// between the clip's, by a fraction that changes at each dropout: a piece is tried at quarter
// samples too (the sound between its samples found by a windowed sinc).
constexpr int Fractions = 4;
constexpr int SincHalfWidth = 16;

std::vector<std::int16_t> ShiftedBy(Span sound, double fraction) {
  std::array<double, 2 * SincHalfWidth> taps{};
  double sum = 0;
  for (int k = -SincHalfWidth + 1; k <= SincHalfWidth; ++k) {
    const double x = double(k) - fraction;
    const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * x / SincHalfWidth);
    taps[std::size_t(k + SincHalfWidth - 1)] =
        (x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x)) * window;
    sum += taps[std::size_t(k + SincHalfWidth - 1)];
  }
  std::vector<std::int16_t> shifted(sound.size());
  for (std::size_t n = 0; n < sound.size(); ++n) {
    double value = 0;
    for (int k = -SincHalfWidth + 1; k <= SincHalfWidth; ++k) {
      const auto at = std::ptrdiff_t(n) + k;
      if (at >= 0 && at < std::ptrdiff_t(sound.size()))
        value += taps[std::size_t(k + SincHalfWidth - 1)] / sum * sound[std::size_t(at)];
    }
    shifted[n] = std::int16_t(std::clamp(std::lround(value), -32768L, 32767L));
  }
  return shifted;
}

// The expected sound at each fraction of a sample.
class Fractional {
 public:
  explicit Fractional(Span sound) {
    versions_.emplace_back(sound.begin(), sound.end());
    for (int f = 1; f < Fractions; ++f)
      versions_.push_back(ShiftedBy(sound, double(f) / Fractions));
  }
  // Where in the recording, from `from` to `to`, the expected sound from `start` on best lies.
  template <typename Recording>
  Match Best(const Recording& recording, std::size_t start, std::size_t length, std::size_t from,
             std::size_t to) const {
    Match best;
    for (const auto& version : versions_) {
      const Match match = recording.Best(Span(version).subspan(start, length), from, to);
      if (match.correlation > best.correlation) best = match;
    }
    return best;
  }
  // How much of the recording's sound from `lag` on, `length` samples, is the expected sound from
  // `start` on (the energy of its projection on it), at the fraction where most is.
  double Projected(Span recorded, std::size_t lag, std::size_t start, std::size_t length) const {
    double best = 0;
    for (const auto& version : versions_) {
      const double product = Dot(version.data() + start, recorded.data() + lag, length);
      const double energy = Energy(Span(version).subspan(start, length));
      if (product > 0 && energy > 0) best = std::max(best, product * product / energy);
    }
    return best;
  }

 private:
  std::vector<std::vector<std::int16_t>> versions_;
};

std::string Seconds(std::size_t samples) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", double(samples) / Rate);
  return text;
}

}  // namespace

std::optional<double> Hearing::ShiftAt(std::size_t at) const {
  const Piece* before = nullptr;
  for (const Piece& piece : pieces) {
    if (!piece.lag) continue;
    if (piece.start < at) {
      before = &piece;
    } else {
      if (!before) return std::nullopt;
      return (double(*piece.lag) - double(piece.start) - double(*before->lag) +
              double(before->start)) /
             Rate;
    }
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
  const Recording recording(recorded);
  const double meanPower = expected.empty() ? 0 : Energy(expected) / double(expected.size());
  const auto audible = [&](std::size_t start, std::size_t length) {
    return Energy(expected.subspan(start, length)) / double(length) >= meanPower / 100;
  };
  double audiblePower = 0;
  for (std::size_t start = 0; start + Piece <= expected.size(); start += Piece) {
    if (!audible(start, Piece)) continue;
    hearing.pieces.push_back({start, std::nullopt});
    audiblePower += Energy(expected.subspan(start, Piece));
  }
  if (hearing.pieces.empty()) {
    hearing.faults.push_back("the expected sound is silent");
    return hearing;
  }
  audiblePower /= double(hearing.pieces.size() * Piece);

  std::optional<std::ptrdiff_t> delay;
  std::size_t tries = 0;
  for (std::size_t start = 0; !delay && tries < AnchorTries && start + Anchor <= expected.size();
       start += Anchor) {
    if (!audible(start, Anchor)) continue;
    ++tries;
    // The first hearing of it: a repeated clip is heard again later.
    const Match match = recording.First(expected.subspan(start, Anchor), 0, RequiredCorrelation);
    if (match.correlation >= RequiredCorrelation)
      delay = std::ptrdiff_t(match.lag) - std::ptrdiff_t(start);
  }
  if (!delay) {
    hearing.faults.push_back("none of it was heard");
    return hearing;
  }

  const Fractional fractional(expected);
  struct Found {
    std::size_t start, lag;
  };
  std::vector<Found> found;
  std::size_t outOfOrder = 0;
  for (Hearing::Piece& piece : hearing.pieces) {
    const std::ptrdiff_t there = std::ptrdiff_t(piece.start) + *delay;
    const auto from = [there](std::size_t before) {
      return std::size_t(std::max<std::ptrdiff_t>(0, there - std::ptrdiff_t(before)));
    };
    Match match =
        fractional.Best(recording, piece.start, Piece, from(LookNear), from(0) + LookNear);
    if (match.correlation < SurelyThere) {
      // Elsewhere: a steady vowel resembles itself a period later, so a piece alone may seem to
      // be where it is not. The quarter-second from it says where it is.
      // (A quarter-second's sound is mostly below the frequencies that a fraction of a sample
      // spoils.)
      const Match wide = recording.Best(
          expected.subspan(piece.start, std::min(Anchor, expected.size() - piece.start)),
          from(LookEarlier), from(0) + LookLater);
      if (wide.correlation < RequiredCorrelation) continue;
      match = fractional.Best(recording, piece.start, Piece,
                              wide.lag - std::min<std::size_t>(wide.lag, 1), wide.lag + 1);
    }
    if (match.correlation < RequiredCorrelation) continue;
    if (!found.empty() && match.lag < found.back().lag) {
      if (outOfOrder++ == 0)
        hearing.faults.push_back("out of order: the sound at " + Seconds(piece.start) +
                                 " of the expected sound came before that at " +
                                 Seconds(found.back().start));
      continue;  // not heard in its place
    }
    piece.lag = match.lag;
    ++hearing.heard;
    if (!found.empty()) {
      const auto shift = std::ptrdiff_t(match.lag - found.back().lag) -
                         std::ptrdiff_t(piece.start - found.back().start);
      if (shift >= std::ptrdiff_t(SmallestDropout)) {
        ++hearing.gaps;
        hearing.gapSeconds += double(shift) / Rate;
      } else if (-shift >= std::ptrdiff_t(SmallestDropout)) {
        hearing.lostSeconds += double(-shift) / Rate;
      }
    }
    found.push_back({piece.start, match.lag});
    delay = std::ptrdiff_t(match.lag) - std::ptrdiff_t(piece.start);
  }
  if (outOfOrder > 1)
    hearing.faults.back() += " (" + std::to_string(outOfOrder) + " pieces out of order)";

  if (hearing.heard * 4 < hearing.Audible())
    hearing.faults.push_back("too little of it was heard: " + std::to_string(hearing.heard) +
                             " of " + std::to_string(hearing.Audible()) + " pieces");

  // Nothing but the expected sound and silence: from the start to the first piece heard, from
  // each piece heard to the next and from the last to the end, the recording holds no more sound
  // than the expected sound there (at the level the pieces heard came at). The pieces at both ends
  // are taken in: a dropout in one of them may have placed it a little off.
  double heardEnergy = 0, expectedEnergy = 0;
  for (const Found& f : found) {
    heardEnergy += recording.EnergyOf(f.lag, f.lag + Piece);
    expectedEnergy += Energy(expected.subspan(f.start, Piece));
  }
  const double level = expectedEnergy > 0 ? heardEnergy / expectedEnergy : 1;
  const double quietPower = level * audiblePower / (QuietBelow * QuietBelow);
  std::size_t louder = 0;
  const auto nothingElse = [&](std::size_t from, std::size_t to, std::size_t expectedFrom,
                               std::size_t expectedTo) {
    if (to <= from) return;
    const double allowed =
        LouderAtMost * level * Energy(expected.subspan(expectedFrom, expectedTo - expectedFrom)) +
        quietPower * double(to - from);
    const double heard = recording.EnergyOf(from, to);
    if (heard <= allowed) return;
    if (louder++ == 0)
      hearing.faults.push_back("sound out of place, from " + Seconds(from) + " to " + Seconds(to) +
                               " of the recording: loudness " +
                               std::to_string(int(std::sqrt(heard / double(to - from)))) +
                               " where the expected sound in order has " +
                               std::to_string(int(std::sqrt(allowed / double(to - from)))) +
                               " at most");
  };
  if (!found.empty()) {
    nothingElse(0, found.front().lag + Piece, 0, found.front().start + Piece);
    for (std::size_t i = 1; i < found.size(); ++i)
      if (found[i].lag > found[i - 1].lag + Piece)
        nothingElse(found[i - 1].lag, found[i].lag + Piece, found[i - 1].start,
                    found[i].start + Piece);
    nothingElse(found.back().lag, recording.size(), found.back().start, expected.size());
  }
  if (louder > 1) hearing.faults.back() += " and " + std::to_string(louder - 1) + " more such";

  // Where pieces were not heard, a dropout put silence in their place, or, for a moment, sound
  // that its resampling warped; a longer stretch of other sound in their place is a fault. Each
  // piece is looked for where the piece heard before it says, or the one after it (a dropout may
  // lie between), ten milliseconds at a time within a shift too small to call a dropout.
  const auto otherSound = [&](const Hearing::Piece& piece, std::optional<std::size_t> at) {
    // (Past the recording's end, nothing is heard at all.)
    if (*at + Piece + SmallestDropout > recording.size()) return false;
    const double heard = recording.EnergyOf(*at, *at + Piece);
    if (heard <= quietPower * Piece) return false;
    double projected = 0;
    for (std::size_t part = 0; part < Piece; part += Part) {
      double best = 0;
      for (std::size_t lag = *at + part - std::min(*at + part, SmallestDropout);
           lag <= *at + part + SmallestDropout; ++lag)
        best = std::max(best, fractional.Projected(recorded, lag, piece.start + part, Part));
      projected += best;
    }
    return projected < ExplainedAtLeast * heard;
  };
  std::size_t worst = 0, worstAt = 0;
  for (auto run = hearing.pieces.begin(); run != hearing.pieces.end();) {
    if (run->lag) {
      ++run;
      continue;
    }
    const auto end =
        std::find_if(run, hearing.pieces.end(), [](const auto& p) { return bool(p.lag); });
    const Hearing::Piece* before = run == hearing.pieces.begin() ? nullptr : &*(run - 1);
    const Hearing::Piece* after = end == hearing.pieces.end() ? nullptr : &*end;
    const bool leftOut =
        before && after &&
        std::ptrdiff_t(*after->lag - *before->lag) + std::ptrdiff_t(SmallestDropout) <
            std::ptrdiff_t(after->start - before->start);
    std::size_t other = 0;
    for (; run != end; ++run) {
      const auto from = [run](const Hearing::Piece* heard) -> std::optional<std::size_t> {
        if (!heard) return std::nullopt;
        const auto at =
            std::ptrdiff_t(*heard->lag) + std::ptrdiff_t(run->start) - std::ptrdiff_t(heard->start);
        return at < 0 ? std::nullopt : std::optional<std::size_t>(at);
      };
      // Other sound wherever it is looked for (there is somewhere to look, but where sound was
      // left out).
      const auto placeBefore = from(before), placeAfter = from(after);
      const bool unlike = !leftOut && (placeBefore || placeAfter) &&
                          (!placeBefore || otherSound(*run, placeBefore)) &&
                          (!placeAfter || otherSound(*run, placeAfter));
      other = unlike ? other + 1 : 0;
      if (other > worst) worst = other, worstAt = run->start + Piece - other * Piece;
    }
  }
  if (worst >= LongestWarp / Piece)
    hearing.faults.push_back("sound out of place: from " + Seconds(worstAt) +
                             " of the expected "
                             "sound, " +
                             std::to_string(worst * Piece * 1000 / Rate) +
                             " ms of other sound were heard in its place");
  return hearing;
}

namespace {

std::vector<std::int16_t> UpToStop(std::vector<std::int16_t> sound, double after) {
  sound.resize(std::min(sound.size(), std::size_t((after + StopSlackSeconds) * Rate)));
  return sound;
}

}  // namespace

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

SlowHearing HearSlowed(Span clip, Span recording, double stretch) {
  using namespace nadrasil::testing;
  SlowHearing slow;
  // The clip from its first sound to its last, and its loudness, 10 ms at a time.
  const std::vector<double> clipLoudness = Loudness(clip);
  const std::vector<double> heardLoudness = Loudness(recording);
  const double threshold = *std::max_element(clipLoudness.begin(), clipLoudness.end()) / 30;
  const auto loud = [&](double l) { return l > threshold; };
  const auto first = std::size_t(std::find_if(clipLoudness.begin(), clipLoudness.end(), loud) -
                                 clipLoudness.begin());
  const auto last = clipLoudness.size() - 1 -
                    std::size_t(std::find_if(clipLoudness.rbegin(), clipLoudness.rend(), loud) -
                                clipLoudness.rbegin());
  if (first > last || heardLoudness.empty()) {
    slow.faults.push_back("nothing was heard");
    return slow;
  }
  const std::vector<double> shape(clipLoudness.begin() + std::ptrdiff_t(first),
                                  clipLoudness.begin() + std::ptrdiff_t(last) + 1);

  // The stretch at which the heard loudness follows the clip's best, a second of the clip at a
  // time: each second is looked for from where the one before it ended to half a second later, so
  // the silences that dropouts put in move the seconds, not the stretch.
  const auto follows = [&](std::size_t from, std::size_t length, std::size_t start, double s) {
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (std::size_t i = 0; i < length; ++i) {
      const double x = shape[from + i];
      const double y = heardLoudness[start + std::size_t(double(i) * s)];
      sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
    }
    const double n = double(length);
    const double spread = (sxx - sx * sx / n) * (syy - sy * sy / n);
    return spread > 0 ? (sxy - sx * sy / n) / std::sqrt(spread) : -1.0;
  };
  double bestScore = -2;
  std::size_t bestStart = 0;
  for (double s = 0.9; s <= 1.8; s += 0.005) {
    double score = 0;
    std::size_t seconds = 0, firstStart = 0;
    std::optional<std::size_t> next;  // where the next second should start, if nothing was put in
    for (std::size_t from = 0; from + FitFrames / 2 <= shape.size(); from += FitFrames) {
      const std::size_t length = std::min(FitFrames, shape.size() - from);
      const auto span = std::size_t(double(length) * s) + 1;
      if (span >= heardLoudness.size()) break;
      const std::size_t lowest = next ? *next - std::min(*next, FitSlackFrames) : 0;
      const std::size_t highest =
          std::min(heardLoudness.size() - span, next ? *next + FitGapFrames : heardLoudness.size());
      double best = -2;
      std::size_t bestAt = lowest;
      for (std::size_t start = lowest; start <= highest; ++start)
        if (const double f = follows(from, length, start, s); f > best) best = f, bestAt = start;
      if (!next) firstStart = bestAt;
      next = bestAt + std::size_t(double(length) * s);
      score += best, ++seconds;
    }
    if (seconds && score / double(seconds) > bestScore)
      bestScore = score / double(seconds), slow.stretch = s, bestStart = firstStart;
  }
  if (std::abs(slow.stretch - stretch) > StretchTolerance * stretch)
    slow.faults.push_back("it lasts " + std::to_string(slow.stretch) + " times the clip, not " +
                          std::to_string(stretch));

  // The same voice: the long-term spectrum and the fundamental.
  const std::size_t clipFrom = first * LoudnessWindow;
  const std::size_t clipTo = (last + 1) * LoudnessWindow;
  const std::size_t heardFrom = bestStart * LoudnessWindow;
  const std::size_t heardTo =
      std::min(recording.size(), heardFrom + std::size_t(double(clipTo - clipFrom) * slow.stretch));
  std::vector<double> clipSpectrum = LongTermSpectrum(clip.subspan(clipFrom, clipTo - clipFrom));
  std::vector<double> heardSpectrum =
      LongTermSpectrum(recording.subspan(heardFrom, heardTo - heardFrom));
  const auto faithfulBands = std::size_t(FaithfulBelowHertz / SpectrumBandHertz);
  clipSpectrum.resize(faithfulBands);
  heardSpectrum.resize(faithfulBands);
  for (std::size_t band = 0; band < faithfulBands; ++band)
    if (clipSpectrum[band] >= -30)  // next to nothing there otherwise
      slow.worstBandDecibels =
          std::max(slow.worstBandDecibels, std::abs(heardSpectrum[band] - clipSpectrum[band]));
  slow.centroidRatio = SpectralCentroid(heardSpectrum) / SpectralCentroid(clipSpectrum);
  if (slow.worstBandDecibels > SpectrumToleranceDecibels)
    slow.faults.push_back("the spectrum differs from the clip's");
  if (std::abs(slow.centroidRatio - 1) > PitchTolerance)
    slow.faults.push_back("the spectrum's centroid moved");

  std::vector<double> ratios =
      AlignedPitchRatios(clip, clipFrom, recording, heardFrom, slow.stretch);
  slow.voiced = ratios.size();
  if (ratios.size() < FewestVoicedWindows) {
    slow.faults.push_back("only " + std::to_string(ratios.size()) + " voiced windows to compare");
    return slow;
  }
  std::nth_element(ratios.begin(), ratios.begin() + std::ptrdiff_t(ratios.size() / 2),
                   ratios.end());
  slow.pitchRatio = ratios[ratios.size() / 2];
  if (std::abs(slow.pitchRatio - 1) > PitchTolerance) slow.faults.push_back("the pitch moved");
  return slow;
}

}  // namespace nadrasil::wine
