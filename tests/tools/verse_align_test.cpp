// SPDX-License-Identifier: GPL-3.0-or-later
// The aligner on recitations made here, whose verses are known to the sample: noisy, with
// verses of uneven length and pauses between half-lines nearly as long as between verses.
#include "tools/verse_align/aligner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <string>

#include "tests/support/synthetic_sound.h"

namespace nadrasil::tools {
namespace {

constexpr int Rate = 8000;
constexpr std::int32_t Tolerance = Rate / 10;  // 100 ms

struct Recitation {
  std::vector<std::int16_t> samples;
  std::vector<VerseSpan> verses;  // each verse's sound, from its first sample to its last
};

// The words of each half-line given, 0.5 s to 0.9 s each: syllables of a sung vowel at varying
// pitch and strength run together, words parted by 40 to 90 ms. Pauses are given in seconds.
struct Layout {
  std::vector<std::array<int, 2>> wordsPerHalf;  // per verse
  double halfLinePause;
  double versePause;
  unsigned seed;
  // Each verse opens on a voiced murmur and closes on a breath, both softer than its vowels but
  // louder than the noise: what is lost when a span starts and ends where the voice clears it.
  bool softEdges = false;
  bool clicks = false;  // a 20 ms burst in the middle of every pause between verses
};

// Raised-cosine fades over the first `in` and the last `out` samples, from and to nothing.
void Fade(std::vector<double>& sound, std::size_t in, std::size_t out) {
  const auto rise = [](double share) { return 0.5 * (1 - std::cos(std::numbers::pi * share)); };
  for (std::size_t n = 0; n < sound.size(); ++n) {
    const std::size_t left = sound.size() - 1 - n;
    if (n < in) sound[n] *= rise(double(n) / double(in));
    if (left < out) sound[n] *= rise(double(left) / double(out));
  }
}

// At unit power, so that the recitation sets each soft sound's strength against its noise.
void ToUnitPower(std::vector<double>& sound) {
  double power = 0;
  for (double x : sound) power += x * x;
  for (double& x : sound) x /= std::sqrt(power / double(sound.size()));
}

constexpr std::size_t Overlap = Rate * 3 / 100;  // 30 ms: a consonant flows into its vowel

// A voiced consonant's murmur, a nasal's: the fundamental and three harmonics of a low voice,
// opening over 10 ms and fading over its last 30 ms, under the vowel that follows.
std::vector<double> Murmur(double seconds, double pitch) {
  std::vector<double> murmur(std::size_t(seconds * Rate));
  for (std::size_t n = 0; n < murmur.size(); ++n)
    for (int h = 1; h <= 4; ++h)
      murmur[n] += std::sin(2 * std::numbers::pi * h * pitch * double(n) / Rate) / (h * h);
  ToUnitPower(murmur);
  Fade(murmur, Rate / 100, Overlap);
  return murmur;
}

// A breath let out after the last word, a darker hiss: rising over 30 ms from under the last
// vowel, and dying away over its last 30 ms, its very end far under the noise.
std::vector<double> Breath(double seconds, std::mt19937& random) {
  std::vector<double> breath(std::size_t(seconds * Rate));
  std::normal_distribution<double> gauss(0, 1);
  double low = 0;
  for (double& x : breath) x = (low = 0.6 * low + gauss(random));
  ToUnitPower(breath);
  Fade(breath, Overlap, Overlap);
  return breath;
}

Recitation Recite(const Layout& layout) {
  std::mt19937 random(layout.seed);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  std::vector<double> signal(std::size_t(0.6 * Rate), 0.0);
  Recitation recitation;
  const auto silence = [&](double seconds) {
    signal.resize(signal.size() + std::size_t(seconds * Rate), 0.0);
  };
  double voicePower = 0;
  std::size_t voiced = 0;
  // The soft sounds, each 2 to 8 dB over the noise (under the quiet level, over the background):
  // the noise is known once the vowels are.
  std::vector<double> soft;
  const auto addSoft = [&](std::size_t at, const std::vector<double>& sound) {
    const double strength = std::pow(10, uniform(2, 8) / 20);
    soft.resize(std::max(soft.size(), at + sound.size()), 0.0);
    for (std::size_t n = 0; n < sound.size(); ++n) soft[at + n] += strength * sound[n];
    signal.resize(std::max(signal.size(), at + sound.size()), 0.0);
  };
  for (std::size_t verse = 0; verse < layout.wordsPerHalf.size(); ++verse) {
    if (verse > 0) {
      const std::size_t pauseStart = signal.size();
      silence(layout.versePause * uniform(0.85, 1.15));
      if (layout.clicks) {
        // A click of the tongue or the microphone: a burst as loud as the voice's peaks.
        const std::size_t middle = (pauseStart + signal.size()) / 2;
        for (std::size_t n = middle - Rate / 100; n < middle + Rate / 100; ++n)
          signal[n] = uniform(-12000, 12000);
      }
    }
    VerseSpan span{std::uint32_t(signal.size()), 0};
    if (layout.softEdges) {
      addSoft(signal.size(), Murmur(uniform(0.06, 0.14), uniform(100, 130)));
      signal.resize(signal.size() - Overlap);
    }
    for (int half = 0; half < 2; ++half) {
      if (half == 1) silence(layout.halfLinePause * uniform(0.85, 1.15));
      for (int word = 0; word < layout.wordsPerHalf[verse][std::size_t(half)]; ++word) {
        if (word > 0) silence(uniform(0.04, 0.09));
        const int syllables = 2 + int(random() % 3);
        for (int s = 0; s < syllables; ++s) {
          const std::vector<std::int16_t> vowel =
              testing::SyntheticVowel(uniform(0.18, 0.28), uniform(5000, 12000));
          signal.insert(signal.end(), vowel.begin(), vowel.end());
          for (double x : vowel)
            if (x != 0) voicePower += x * x, ++voiced;
        }
      }
    }
    if (layout.softEdges) addSoft(signal.size() - Overlap, Breath(uniform(0.08, 0.16), random));
    span.lastSample = std::uint32_t(signal.size() - 1);
    recitation.verses.push_back(span);
  }
  silence(0.7);
  // White noise 20 dB under the vowels' power.
  const double noise = std::sqrt(voicePower / double(voiced) / 100);
  soft.resize(signal.size(), 0.0);
  std::normal_distribution<double> gauss(0, noise);
  for (std::size_t n = 0; n < signal.size(); ++n)
    recitation.samples.push_back(std::int16_t(
        std::lround(std::clamp(signal[n] + noise * soft[n] + gauss(random), -32768.0, 32767.0))));
  return recitation;
}

// Uneven verses: the shortest half the length of the longest.
const std::vector<Layout> Layouts{
    {{{3, 3}}, 0.45, 0.60, 1},
    {{{3, 4}, {6, 6}}, 0.50, 0.60, 2},
    {{{6, 5}, {3, 3}, {5, 6}}, 0.50, 0.62, 3},
    {{{4, 4}, {6, 7}, {3, 4}, {5, 5}, {4, 3}}, 0.50, 0.60, 4},
    {{{5, 5}, {3, 3}, {6, 6}, {4, 5}, {6, 5}}, 0.52, 0.60, 5},
    {{{3, 3}, {3, 4}, {7, 6}, {5, 4}, {3, 3}}, 0.48, 0.58, 6},
    {{{6, 6}, {3, 4}, {5, 5}, {6, 7}}, 0.55, 0.65, 7},
    {{{4, 3}, {7, 7}}, 0.50, 0.60, 8},
    // A short last verse whose half-line pause is nearly as long as the verse pause before it:
    // only the last verse's length tells the two apart.
    {{{7, 5}, {6, 7}, {3, 4}}, 0.54, 0.61, 83},
    // Soft edges.
    {{{3, 3}}, 0.45, 0.60, 11, true},
    {{{5, 4}, {3, 3}, {6, 6}}, 0.50, 0.60, 12, true},
    {{{4, 4}, {6, 5}, {3, 4}, {5, 5}, {4, 3}}, 0.50, 0.62, 13, true},
    {{{6, 6}, {3, 3}, {5, 6}, {4, 4}}, 0.52, 0.60, 14, true},
    // Clicks in the pauses between verses.
    {{{4, 4}, {5, 6}, {3, 4}}, 0.50, 0.60, 21, false, true},
    {{{5, 5}, {3, 3}, {6, 6}, {4, 5}}, 0.50, 0.62, 22, true, true},
};

struct Heard {
  Recitation recitation;
  Alignment alignment;
  std::string name;
};

// A layout recited and aligned, once for all the tests below.
const Heard& HeardLayout(std::size_t index) {
  static std::vector<std::optional<Heard>> heard(Layouts.size());
  if (!heard[index]) {
    const Layout& layout = Layouts[index];
    Recitation recitation = Recite(layout);
    Alignment alignment = AlignVerses(recitation.samples, int(layout.wordsPerHalf.size()));
    heard[index] = {std::move(recitation), std::move(alignment),
                    "seed " + std::to_string(layout.seed) + ", " +
                        std::to_string(layout.wordsPerHalf.size()) + " verses"};
  }
  return *heard[index];
}

TEST(VerseAligner, FindsEveryVerseOfNoisyUnevenRecitationsWithin100Ms) {
  std::int64_t worst = 0, total = 0, count = 0;
  for (std::size_t index = 0; index < Layouts.size(); ++index) {
    const auto& [recitation, alignment, name] = HeardLayout(index);
    const int rows = int(recitation.verses.size());
    SCOPED_TRACE(name);
    ASSERT_EQ(alignment.verses.size(), recitation.verses.size());
    ASSERT_EQ(alignment.boundaries.size(), recitation.verses.size() - 1);
    for (int v = 0; v < rows; ++v) {
      const VerseSpan &found = alignment.verses[std::size_t(v)],
                      &known = recitation.verses[std::size_t(v)];
      for (const auto& [f, k] : {std::pair{found.firstSample, known.firstSample},
                                 std::pair{found.lastSample, known.lastSample}}) {
        const std::int64_t error = std::abs(std::int64_t(f) - std::int64_t(k));
        EXPECT_LE(error, Tolerance) << "verse " << v + 1 << ": found " << f << ", known " << k;
        worst = std::max(worst, error);
        total += error;
        ++count;
      }
    }
  }
  std::printf("synthetic recitations: %lld verse edges, worst %.1f ms, mean %.1f ms\n",
              (long long)count, worst / 8.0, double(total) / double(count) / 8.0);
}

// "Play this verse" must not start after its first consonant or stop before its last breath,
// nor catch a word of the verse before or after.
TEST(VerseAligner, SpansHoldEverySoundOfTheirVerseAndNoneOfItsNeighbours) {
  for (std::size_t index = 0; index < Layouts.size(); ++index) {
    const auto& [recitation, alignment, name] = HeardLayout(index);
    SCOPED_TRACE(name);
    ASSERT_EQ(alignment.verses.size(), recitation.verses.size());
    for (std::size_t v = 0; v < recitation.verses.size(); ++v) {
      const VerseSpan &found = alignment.verses[v], &sound = recitation.verses[v];
      EXPECT_LE(found.firstSample, sound.firstSample) << "verse " << v + 1;
      EXPECT_GE(found.lastSample, sound.lastSample) << "verse " << v + 1;
      if (v > 0) {
        EXPECT_GT(found.firstSample, recitation.verses[v - 1].lastSample) << "verse " << v + 1;
      }
      if (v + 1 < recitation.verses.size()) {
        EXPECT_LT(found.lastSample, recitation.verses[v + 1].firstSample) << "verse " << v + 1;
      }
    }
  }
}

TEST(VerseAligner, SpansFollowOneAnotherAndBoundariesLieInThePauses) {
  const auto& [recitation, alignment, name] = HeardLayout(3);
  ASSERT_EQ(alignment.verses.size(), 5u);
  for (std::size_t i = 0; i + 1 < alignment.verses.size(); ++i) {
    const VerseBoundary& boundary = alignment.boundaries[i];
    EXPECT_LT(alignment.verses[i].lastSample, alignment.verses[i + 1].firstSample);
    EXPECT_GE(boundary.pauseFirst + Tolerance, recitation.verses[i].lastSample);
    EXPECT_LE(boundary.pauseLast, recitation.verses[i + 1].firstSample + Tolerance);
    EXPECT_GT(boundary.depthDb, 12);
    EXPECT_GT(boundary.margin, 0);
  }
}

TEST(VerseAligner, RefusesSilenceAndTooFewPauses) {
  EXPECT_THROW(AlignVerses(std::vector<std::int16_t>(Rate * 5, 0), 1), AlignmentError);
  const std::vector<std::int16_t> vowel = testing::SyntheticVowel(3.0);
  EXPECT_NO_THROW(AlignVerses(vowel, 1));
  EXPECT_THROW(AlignVerses(vowel, 2), AlignmentError);
  EXPECT_THROW(AlignVerses(vowel, 0), AlignmentError);
}

}  // namespace
}  // namespace nadrasil::tools
