// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/verse_align/aligner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "tools/verse_align/loudness.h"

namespace nadrasil::tools {
namespace {

constexpr int FrameSamples = Loudness::FrameSamples;
// Quiet shorter than this is a stop consonant or a breath between words, never a verse's end.
constexpr int ShortestPauseFrames = 15;
// A sound this short inside a pause is a click or a breath, not speech.
constexpr int LongestBlipFrames = 3;
// A verse's sound runs on from its speech, under the quiet level but over the background: a soft
// onset, a murmur, a breath. It ends where the background holds for 30 ms, and is followed for
// 400 ms at most.
constexpr int BackgroundRunFrames = 3;
constexpr int LongestSoftSoundFrames = 40;
// Each span keeps this much of the pause on either side of its sound (the faintest part of a
// fading sound lies under the background), and never so much that the middle of the pause is
// not left to the boundary.
constexpr int MarginSamples = 320;
constexpr int BoundaryKeptSamples = 4 * FrameSamples;
// How much a verse's length straying from the average costs, against the pauses' length.
constexpr double EvennessWeight = 1.0;

constexpr double Impossible = -std::numeric_limits<double>::infinity();

struct Pause {
  int first = 0;  // frames, inclusive
  int last = 0;
  int Length() const { return last - first + 1; }
  double Middle() const { return (first + last + 1) / 2.0; }
};

// How many quiet frames run from `from` in steps of `step` (+1 or -1), at most `enough`.
int QuietRun(const Loudness& loudness, int from, int step, int enough) {
  int run = 0;
  for (int f = from; f >= 0 && f < loudness.FrameCount() && run < enough && loudness.IsQuiet(f);
       f += step)
    ++run;
  return run;
}

// How many frames of a verse's sound lie beyond its speech, counting from `from` in steps of
// `step` (+1 or -1): those up to the first run of background, at most `longest`.
int SoftSoundFrames(const Loudness& loudness, int from, int step, int longest) {
  int sound = 0, background = 0;
  for (int f = from; f >= 0 && f < loudness.FrameCount() && sound + background < longest;
       f += step) {
    if (!loudness.IsBackground(f)) {
      sound += background + 1;
      background = 0;
    } else if (++background == BackgroundRunFrames) {
      break;
    }
  }
  return sound;
}

// Which frames are speech: loud ones, but for blips in the middle of a pause. A short sound
// near speech is speech: the release of a final stop comes a breath after its verse's voice.
std::vector<bool> SpeechFrames(const Loudness& loudness) {
  std::vector<bool> speech(std::size_t(loudness.FrameCount()));
  for (int f = 0; f < loudness.FrameCount(); ++f) speech[std::size_t(f)] = !loudness.IsQuiet(f);
  for (std::size_t f = 0; f < speech.size();) {
    if (!speech[f]) {
      ++f;
      continue;
    }
    std::size_t end = f;
    while (end < speech.size() && speech[end]) ++end;
    const bool quietBefore =
        QuietRun(loudness, int(f) - 1, -1, ShortestPauseFrames) == ShortestPauseFrames;
    const bool quietAfter =
        QuietRun(loudness, int(end), 1, ShortestPauseFrames) == ShortestPauseFrames;
    if (end - f <= LongestBlipFrames && quietBefore && quietAfter)
      std::fill(speech.begin() + std::ptrdiff_t(f), speech.begin() + std::ptrdiff_t(end), false);
    f = end;
  }
  return speech;
}

// Chooses `count` of the pauses, in order, for the best score; `banned` is left out. Returns the
// chosen indices and the score, or nothing when there are too few pauses.
struct Division {
  std::vector<int> chosen;
  double score = Impossible;
};

Division Divide(const std::vector<Pause>& pauses, int count, double speechFirst, double speechEnd,
                std::optional<int> banned) {
  const int n = int(pauses.size());
  const double average = (speechEnd - speechFirst) / (count + 1);
  int longest = 1;
  for (const Pause& pause : pauses) longest = std::max(longest, pause.Length());
  const auto pauseScore = [&](int j) {
    const double share = double(pauses[std::size_t(j)].Length()) / longest;
    return share * share;
  };
  const auto verseCost = [&](double from, double to) {
    if (to - from <= 0) return std::numeric_limits<double>::infinity();
    const double stray = std::log((to - from) / average);
    return EvennessWeight * stray * stray;
  };
  if (count == 0) return {{}, -verseCost(speechFirst, speechEnd)};
  // best[i][j]: the best score of the first i + 1 boundaries with boundary i at pause j.
  std::vector<std::vector<double>> best(std::size_t(count),
                                        std::vector<double>(std::size_t(n), Impossible));
  std::vector<std::vector<int>> from(std::size_t(count), std::vector<int>(std::size_t(n), -1));
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < n; ++j) {
      if (banned == j) continue;
      const double middle = pauses[std::size_t(j)].Middle();
      if (i == 0) {
        best[0][std::size_t(j)] = pauseScore(j) - verseCost(speechFirst, middle);
        continue;
      }
      for (int k = 0; k < j; ++k) {
        if (best[std::size_t(i - 1)][std::size_t(k)] == Impossible) continue;
        const double score = best[std::size_t(i - 1)][std::size_t(k)] + pauseScore(j) -
                             verseCost(pauses[std::size_t(k)].Middle(), middle);
        if (score > best[std::size_t(i)][std::size_t(j)]) {
          best[std::size_t(i)][std::size_t(j)] = score;
          from[std::size_t(i)][std::size_t(j)] = k;
        }
      }
    }
  Division division;
  int last = -1;
  for (int j = 0; j < n; ++j) {
    if (best[std::size_t(count - 1)][std::size_t(j)] == Impossible) continue;
    const double score = best[std::size_t(count - 1)][std::size_t(j)] -
                         verseCost(pauses[std::size_t(j)].Middle(), speechEnd);
    if (score > division.score) division.score = score, last = j;
  }
  if (last < 0) return division;
  for (int i = count - 1; i >= 0; --i) {
    division.chosen.push_back(last);
    last = from[std::size_t(i)][std::size_t(last)];
  }
  std::reverse(division.chosen.begin(), division.chosen.end());
  return division;
}

double MeanDb(const Loudness& loudness, const Pause& pause) {
  double sum = 0;
  for (int f = pause.first; f <= pause.last; ++f) sum += loudness.FrameDb(f);
  return sum / pause.Length();
}

}  // namespace

Alignment AlignVerses(std::span<const std::int16_t> samples, int rows) {
  if (rows < 1) throw AlignmentError("a recitation has at least one verse");
  const Loudness loudness(samples);
  const std::vector<bool> speech = SpeechFrames(loudness);
  const auto firstLoud = std::find(speech.begin(), speech.end(), true);
  if (firstLoud == speech.end()) throw AlignmentError("the recording holds no speech");
  const int speechFirst = int(firstLoud - speech.begin());
  const int speechLast = int(speech.rend() - std::find(speech.rbegin(), speech.rend(), true)) - 1;

  std::vector<Pause> pauses;
  for (int f = speechFirst; f <= speechLast;) {
    if (speech[std::size_t(f)]) {
      ++f;
      continue;
    }
    Pause pause{f, f};
    while (!speech[std::size_t(pause.last + 1)]) ++pause.last;
    if (pause.Length() >= ShortestPauseFrames) pauses.push_back(pause);
    f = pause.last + 1;
  }
  const int count = rows - 1;
  if (int(pauses.size()) < count)
    throw AlignmentError("the speech has " + std::to_string(pauses.size()) +
                         " pauses long enough to end a verse; " + std::to_string(rows) +
                         " verses need " + std::to_string(count));
  const Division division = Divide(pauses, count, speechFirst, speechLast + 1, std::nullopt);

  Alignment alignment;
  const auto lastSample = std::uint32_t(samples.size() - 1);
  const auto soundBefore = [&](int speechFrame) {
    return speechFrame - SoftSoundFrames(loudness, speechFrame - 1, -1, LongestSoftSoundFrames);
  };
  const auto soundAfter = [&](int speechEnd) {
    return speechEnd + SoftSoundFrames(loudness, speechEnd, 1, LongestSoftSoundFrames);
  };
  std::uint32_t first =
      std::uint32_t(std::max(0, soundBefore(speechFirst) * FrameSamples - MarginSamples));
  for (int i = 0; i < count; ++i) {
    const Pause& pause = pauses[std::size_t(division.chosen[std::size_t(i)])];
    const int pauseFirst = pause.first * FrameSamples, pauseEnd = (pause.last + 1) * FrameSamples;
    // The middle of the pause stays outside both spans.
    const int middle = (pauseFirst + pauseEnd) / 2;
    const int end = std::min(soundAfter(pause.first) * FrameSamples + MarginSamples - 1,
                             middle - BoundaryKeptSamples / 2);
    alignment.verses.push_back({first, std::uint32_t(std::max(end, pauseFirst - 1))});
    first =
        std::uint32_t(std::min(std::max(soundBefore(pause.last + 1) * FrameSamples - MarginSamples,
                                        middle + BoundaryKeptSamples / 2),
                               pauseEnd));
    VerseBoundary boundary;
    boundary.pauseFirst = std::uint32_t(pauseFirst);
    boundary.pauseLast = std::min(lastSample, std::uint32_t(pauseEnd - 1));
    boundary.depthDb = loudness.SpeechDb() - MeanDb(loudness, pause);
    const Division without =
        Divide(pauses, count, speechFirst, speechLast + 1, division.chosen[std::size_t(i)]);
    boundary.margin = without.score == Impossible ? std::numeric_limits<double>::infinity()
                                                  : division.score - without.score;
    alignment.boundaries.push_back(boundary);
  }
  alignment.verses.push_back(
      {first, std::min(lastSample, std::uint32_t(soundAfter(speechLast + 1) * FrameSamples +
                                                 MarginSamples - 1))});
  return alignment;
}

}  // namespace nadrasil::tools
