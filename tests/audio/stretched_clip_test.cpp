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

namespace nadrasil {
namespace {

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

// Root mean square of 10 ms windows.
std::vector<double> Loudness(std::span<const std::int16_t> samples) {
  constexpr std::size_t Window = Rate / 100;
  std::vector<double> rms;
  for (std::size_t at = 0; at + Window <= samples.size(); at += Window) {
    double sum = 0;
    for (std::size_t i = at; i < at + Window; ++i) sum += double(samples[i]) * samples[i];
    rms.push_back(std::sqrt(sum / Window));
  }
  return rms;
}

// The starts and ends (in samples) of the stretches louder than `threshold`.
std::vector<double> Edges(std::span<const std::int16_t> samples, double threshold) {
  const std::vector<double> rms = Loudness(samples);
  std::vector<double> edges;
  bool loud = false;
  for (std::size_t w = 0; w < rms.size(); ++w) {
    if ((rms[w] > threshold) == loud) continue;
    loud = !loud;
    edges.push_back(double(w) * Rate / 100);
  }
  if (loud) edges.push_back(double(rms.size()) * Rate / 100);
  return edges;
}

double NormalisedCorrelation(std::span<const std::int16_t> x, std::size_t lag) {
  double product = 0, first = 0, second = 0;
  for (std::size_t i = 0; i + lag < x.size(); ++i) {
    product += double(x[i]) * x[i + lag];
    first += double(x[i]) * x[i];
    second += double(x[i + lag]) * x[i + lag];
  }
  return first > 0 && second > 0 ? product / std::sqrt(first * second) : 0;
}

struct Pitch {
  double hertz = 0;
  double clarity = 0;  // the correlation at the period: near 1 for a steady voice
};

// The fundamental between 60 and 400 Hz from the strongest autocorrelation peak, refined by a
// parabola through it and its neighbours.
Pitch FundamentalOf(std::span<const std::int16_t> window) {
  std::size_t best = 0;
  double bestValue = -1;
  for (std::size_t lag = Rate / 400; lag <= Rate / 60; ++lag) {
    const double value = NormalisedCorrelation(window, lag);
    if (value > bestValue) bestValue = value, best = lag;
  }
  const double before = NormalisedCorrelation(window, best - 1);
  const double after = NormalisedCorrelation(window, best + 1);
  const double curve = before - 2 * bestValue + after;
  const double offset = curve < 0 ? 0.5 * (before - after) / curve : 0;
  return {Rate / (double(best) + offset), bestValue};
}

// The ratio of the fundamentals of the stretched clip and the original, 64 ms window by window,
// each original window at time t against the stretched one at 4/3 t, where both are clearly voiced.
std::vector<double> AlignedPitchRatios(const Samples& original, const Samples& stretched) {
  constexpr std::size_t Window = 512;
  std::vector<double> ratios;
  for (std::size_t at = 0; at + Window <= original.size(); at += Window / 2) {
    const auto there = static_cast<std::size_t>(double(at) * Stretch);
    if (there + Window > stretched.size()) break;
    const Pitch before = FundamentalOf({original.data() + at, Window});
    const Pitch after = FundamentalOf({stretched.data() + there, Window});
    if (before.clarity > 0.8 && after.clarity > 0.8) ratios.push_back(after.hertz / before.hertz);
  }
  return ratios;
}

// Long-term spectrum: mean power of Hann-windowed 256-sample frames in 16 bands of 250 Hz, in
// decibels relative to the total.
std::vector<double> LongTermSpectrum(const Samples& samples) {
  constexpr int Frame = 256;
  constexpr int Bands = 16;
  std::vector<std::complex<double>> twiddles(Frame);
  for (int n = 0; n < Frame; ++n) twiddles[n] = std::polar(1.0, -2 * std::numbers::pi * n / Frame);
  std::vector<double> power(Bands, 0);
  for (std::size_t at = 0; at + Frame <= samples.size(); at += Frame / 2) {
    for (int k = 0; k < Frame / 2; ++k) {
      std::complex<double> sum;
      for (int n = 0; n < Frame; ++n) {
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / Frame);
        sum += samples[at + n] * hann * twiddles[(k * n) % Frame];
      }
      power[k * Bands / (Frame / 2)] += std::norm(sum);
    }
  }
  double total = 0;
  for (double p : power) total += p;
  for (double& p : power) p = 10 * std::log10(p / total);
  return power;
}

double SpectralCentroid(const std::vector<double>& bandsInDecibels) {
  double weighted = 0, total = 0;
  for (std::size_t b = 0; b < bandsInDecibels.size(); ++b) {
    const double power = std::pow(10, bandsInDecibels[b] / 10);
    weighted += (b + 0.5) * 250 * power;
    total += power;
  }
  return weighted / total;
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
  const std::vector<double> before = Edges(voice, 500);
  const std::vector<double> after = Edges(slow, 500);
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

  // From the first sound to the last, 4/3 as long, and starting 4/3 as late.
  const double peak = std::ranges::max(Loudness(original));
  const std::vector<double> before = Edges(original, peak / 100);
  const std::vector<double> after = Edges(slow, peak / 100);
  ASSERT_GE(before.size(), 2u);
  ASSERT_GE(after.size(), 2u);
  EXPECT_NEAR(after.front(), before.front() * Stretch, Tolerance);
  EXPECT_NEAR(after.back() - after.front(), (before.back() - before.front()) * Stretch, Tolerance);

  // The same voice: the same fundamental and the same long-term spectrum.
  std::vector<double> ratios = AlignedPitchRatios(original, slow);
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
    EXPECT_NEAR(spectrumAfter[band], spectrumBefore[band], 1.0) << "band " << band * 250 << " Hz";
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
