// SPDX-License-Identifier: GPL-3.0-or-later
// Slowed-down clips: as long as the speed says, with the voice where it was. The measurements
// (segment edges, fundamental, long-term spectrum) are made here, on the original and on the
// result alike, and compared with each other and with the figures the synthetic voice was made
// with.
#include "audio/stretched_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include "content/content_store.h"
#include "tests/support/voice_measures.h"

namespace nadrasil {
namespace {

using namespace nadrasil::testing;
using Samples = std::vector<std::int16_t>;

constexpr int Rate = 8000;
constexpr double Speed = 0.75;
constexpr double Stretch = 4.0 / 3.0;
constexpr double Tolerance = 0.020 * Rate;  // 20 ms, in samples
constexpr double PitchTolerance = 0.02;     // 2 per cent

std::shared_ptr<const PcmClip> ClipOf(Samples samples) {
  auto clip = std::make_shared<PcmClip>();
  clip->samples = std::move(samples);
  return clip;
}

Samples ReadAll(StretchedClip& stretched, std::size_t block = 4096) {
  Samples all;
  Samples buffer(block);
  while (const std::size_t count = stretched.Read(buffer)) {
    all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    if (count < block) break;
  }
  EXPECT_EQ(stretched.Read(buffer), 0u) << "samples after the end";
  return all;
}

Samples Stretched(const Samples& samples) {
  StretchedClip stretched(ClipOf(samples), Speed);
  return ReadAll(stretched);
}

// A vowel: the harmonics of `f0` shaped by the formants of an open /a/, faded in and out over
// 20 ms. Silence between vowels.
void AddVowel(Samples& out, double seconds, double f0) {
  const std::size_t count = static_cast<std::size_t>(seconds * Rate);
  constexpr double Formants[] = {700, 1200, 2600};
  constexpr double Bandwidths[] = {80, 90, 120};
  for (std::size_t i = 0; i < count; ++i) {
    const double t = double(i) / Rate;
    double value = 0;
    for (int h = 1; h * f0 < 3800; ++h) {
      double gain = 0;
      for (int k = 0; k < 3; ++k)
        gain += 1 / (1 + std::pow((h * f0 - Formants[k]) / Bandwidths[k], 2));
      value += gain / h * std::sin(2 * std::numbers::pi * h * f0 * t);
    }
    const double fade = std::min({1.0, t / 0.02, (seconds - t) / 0.02});
    out.push_back(static_cast<std::int16_t>(std::lround(9000 * value * fade)));
  }
}

void AddSilence(Samples& out, double seconds) {
  out.insert(out.end(), static_cast<std::size_t>(seconds * Rate), 0);
}

TEST(StretchedClipTest, SyntheticVoiceLastsFourThirdsWithItsPitchKept) {
  Samples voice;
  AddSilence(voice, 0.3);
  AddVowel(voice, 1.0, 140);
  AddSilence(voice, 0.2);
  AddVowel(voice, 0.8, 210);
  AddSilence(voice, 0.3);
  const Samples slow = Stretched(voice);

  EXPECT_NEAR(double(slow.size()), voice.size() * Stretch, Tolerance);

  // Each vowel starts and ends 4/3 as late as in the original.
  const std::vector<double> before = LoudEdges(voice, 500);
  const std::vector<double> after = LoudEdges(slow, 500);
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(after.size(), 4u) << "the vowels are no longer two separate sounds";
  for (std::size_t e = 0; e < 4; ++e)
    EXPECT_NEAR(after[e], before[e] * Stretch, Tolerance) << "edge " << e;

  // In the middle of each stretched vowel the fundamental is the vowel's own.
  const struct {
    double start, end, f0;
  } vowels[] = {{after[0], after[1], 140}, {after[2], after[3], 210}};
  for (const auto& vowel : vowels) {
    const auto middle = static_cast<std::size_t>((vowel.start + vowel.end) / 2);
    const Pitch pitch = FundamentalOf({slow.data() + middle - 1000, 2000});
    EXPECT_NEAR(pitch.hertz, vowel.f0, vowel.f0 * PitchTolerance);
    EXPECT_GT(pitch.clarity, 0.9) << "the voice is no longer steady at " << vowel.f0 << " Hz";
  }
}

TEST(StretchedClipTest, ShippedRecitationLastsFourThirdsWithItsVoiceKept) {
  // Chapter 17, the shortest recitation.
  const Samples original = DecodeClip(ContentStore().ClipOf(17)).samples;
  const Samples slow = Stretched(original);

  EXPECT_NEAR(double(slow.size()), original.size() * Stretch, Tolerance);

  // From the first sound to the last, 4/3 as long, and starting 4/3 as late. The sound's edges are
  // taken 30 dB under its peak: the recitation's last word dies away slowly, and further down that
  // decay the point where it crosses a level says more about the fade than about the timing.
  const double peak = std::ranges::max(Loudness(original));
  const std::vector<double> before = LoudEdges(original, peak / 30);
  const std::vector<double> after = LoudEdges(slow, peak / 30);
  ASSERT_GE(before.size(), 2u);
  ASSERT_GE(after.size(), 2u);
  EXPECT_NEAR(after.front(), before.front() * Stretch, Tolerance);
  EXPECT_NEAR(after.back() - after.front(), (before.back() - before.front()) * Stretch, Tolerance);

  // The same voice: the same fundamental and the same long-term spectrum.
  std::vector<double> ratios = AlignedPitchRatios(original, 0, slow, 0, Stretch);
  ASSERT_GT(ratios.size(), 50u) << "hardly any voiced windows";
  std::ranges::sort(ratios);
  EXPECT_NEAR(ratios[ratios.size() / 2], 1.0, PitchTolerance) << "median ratio of fundamentals";
  const auto close = std::ranges::count_if(
      ratios, [](double ratio) { return std::abs(ratio - 1) <= PitchTolerance; });
  EXPECT_GE(double(close), 0.8 * ratios.size()) << "windows whose fundamental moved";

  const std::vector<double> spectrumBefore = LongTermSpectrum(original);
  const std::vector<double> spectrumAfter = LongTermSpectrum(slow);
  const double centroid = SpectralCentroid(spectrumBefore);
  EXPECT_NEAR(SpectralCentroid(spectrumAfter), centroid, centroid * PitchTolerance);
  for (std::size_t band = 0; band < spectrumBefore.size(); ++band) {
    if (spectrumBefore[band] < -30) continue;  // next to nothing there
    EXPECT_NEAR(spectrumAfter[band], spectrumBefore[band], 1.0)
        << "band " << band * SpectrumBandHertz << " Hz";
  }
}

TEST(StretchedClipTest, StretchesOnlyTheOpeningForTheFirstSamples) {
  const auto clip = std::make_shared<const PcmClip>(DecodeClip(ContentStore().ClipOf(2)));
  StretchedClip stretched(clip, Speed);
  Samples first(Rate / 10);  // 100 ms
  ASSERT_EQ(stretched.Read(first), first.size());
  EXPECT_LT(stretched.SamplesTaken(), std::size_t{Rate / 2})
      << "more than half a second of the clip went in for the first 100 ms";
}

TEST(StretchedClipTest, ReadingInAnyBlocksGivesTheSameSamples) {
  const auto clip = std::make_shared<const PcmClip>(DecodeClip(ContentStore().ClipOf(17)));
  StretchedClip whole(clip, Speed);
  const Samples reference = ReadAll(whole, clip->samples.size() * 2);
  for (std::size_t block : {1, 7, 333, 4096}) {
    StretchedClip stretched(clip, Speed);
    EXPECT_EQ(ReadAll(stretched, block), reference) << "blocks of " << block;
  }
}

TEST(StretchedClipTest, EmptyAndTinyClips) {
  EXPECT_TRUE(Stretched({}).empty());
  Samples tiny;
  AddVowel(tiny, 0.0125, 140);  // 100 samples, far less than the stretcher's window
  EXPECT_NEAR(double(Stretched(tiny).size()), 100 * Stretch, Tolerance);
}

TEST(StretchedClipTest, FullScaleSoundIsClippedNotWrappedAround) {
  Samples tone(Rate);
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<std::int16_t>(
        std::lround(32767 * std::sin(2 * std::numbers::pi * 200 * i / Rate)));
  const Samples slow = Stretched(tone);
  // A 200 Hz sine at full scale changes by at most about 5150 from one sample to the next; a value
  // that overflowed and wrapped round would jump by tens of thousands.
  int largestStep = 0;
  for (std::size_t i = 1; i < slow.size(); ++i)
    largestStep = std::max(largestStep, std::abs(slow[i] - slow[i - 1]));
  EXPECT_LT(largestStep, 12000);
}

}  // namespace
}  // namespace nadrasil
