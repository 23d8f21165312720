// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "tests/support/voice_measures.h"
#include "tests/windows/wine_hearing.h"

namespace nadrasil::wine {
namespace {

constexpr double StretchTolerance = 0.03;
// The stretch is fitted a second of the clip's loudness at a time (10 ms a frame), each second
// free to come up to half a second later than the one before says (a dropout's silence) or a
// little earlier.
constexpr std::size_t FitFrames = 100;
constexpr std::size_t FitGapFrames = 50;
constexpr std::size_t FitSlackFrames = 5;
constexpr double PitchTolerance = 0.02;
constexpr double SpectrumToleranceDecibels = 1.5;
constexpr double FaithfulBelowHertz = 3000;  // the sound server's resampling dulls what is above
constexpr std::size_t FewestVoicedWindows = 50;
constexpr std::size_t LoudnessWindow = Rate / 100;  // that of testing::Loudness

using Span = std::span<const std::int16_t>;

// The stretch at which the heard loudness follows the clip's (`shape`, from its first sound to
// its last) best, and the frame where the clip's first sound is heard. A second of the clip at a
// time: each second is looked for from where the one before it ended to half a second later, so
// the silences that dropouts put in move the seconds, not the stretch.
std::pair<double, std::size_t> FitStretch(const std::vector<double>& shape,
                                          const std::vector<double>& heard) {
  const auto follows = [&](std::size_t from, std::size_t length, std::size_t start, double s) {
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (std::size_t i = 0; i < length; ++i) {
      const double x = shape[from + i];
      const double y = heard[start + std::size_t(double(i) * s)];
      sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
    }
    const double n = double(length);
    const double spread = (sxx - sx * sx / n) * (syy - sy * sy / n);
    return spread > 0 ? (sxy - sx * sy / n) / std::sqrt(spread) : -1.0;
  };
  double bestScore = -2, bestStretch = 0;
  std::size_t bestStart = 0;
  for (double s = 0.9; s <= 1.8; s += 0.005) {
    double score = 0;
    std::size_t seconds = 0, firstStart = 0;
    std::optional<std::size_t> next;  // where the next second should start, if nothing was put in
    for (std::size_t from = 0; from + FitFrames / 2 <= shape.size(); from += FitFrames) {
      const std::size_t length = std::min(FitFrames, shape.size() - from);
      const auto span = std::size_t(double(length) * s) + 1;
      if (span >= heard.size()) break;
      const std::size_t lowest = next ? *next - std::min(*next, FitSlackFrames) : 0;
      const std::size_t highest =
          std::min(heard.size() - span, next ? *next + FitGapFrames : heard.size());
      double best = -2;
      std::size_t bestAt = lowest;
      for (std::size_t start = lowest; start <= highest; ++start)
        if (const double f = follows(from, length, start, s); f > best) best = f, bestAt = start;
      if (!next) firstStart = bestAt;
      next = bestAt + std::size_t(double(length) * s);
      score += best, ++seconds;
    }
    if (seconds && score / double(seconds) > bestScore)
      bestScore = score / double(seconds), bestStretch = s, bestStart = firstStart;
  }
  return {bestStretch, bestStart};
}

}  // namespace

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

  const auto [fitted, bestStart] = FitStretch(shape, heardLoudness);
  slow.stretch = fitted;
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
