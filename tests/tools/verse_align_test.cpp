// SPDX-License-Identifier: GPL-3.0-or-later
// The aligner on recitations made here, whose verses are known to the sample: noisy, with
// verses of uneven length and pauses between half-lines nearly as long as between verses.
#include "tools/verse_align/aligner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/support/synthetic_sound.h"

namespace nadrasil::tools {
namespace {

constexpr int Rate = 8000;
constexpr std::int32_t Tolerance = Rate / 10;  // 100 ms

struct Recitation {
  std::vector<std::int16_t> samples;
  std::vector<VerseSpan> verses;  // where each verse's speech starts and ends
};

// The words of each half-line given, 0.5 s to 0.9 s each: syllables of a sung vowel at varying
// pitch and strength run together, words parted by 40 to 90 ms. Pauses are given in seconds.
struct Layout {
  std::vector<std::array<int, 2>> wordsPerHalf;  // per verse
  double halfLinePause;
  double versePause;
  unsigned seed;
};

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
  for (std::size_t verse = 0; verse < layout.wordsPerHalf.size(); ++verse) {
    if (verse > 0) silence(layout.versePause * uniform(0.85, 1.15));
    VerseSpan span{std::uint32_t(signal.size()), 0};
    for (int half = 0; half < 2; ++half) {
      if (half == 1) silence(layout.halfLinePause * uniform(0.85, 1.15));
      for (int word = 0; word < layout.wordsPerHalf[verse][std::size_t(half)]; ++word) {
        if (word > 0) silence(uniform(0.04, 0.09));
        const int syllables = 2 + int(random() % 3);
        for (int s = 0; s < syllables; ++s) {
          const std::vector<std::int16_t> vowel =
              testing::SyntheticVowel(uniform(0.18, 0.28), uniform(5000, 12000));
          signal.insert(signal.end(), vowel.begin(), vowel.end());
        }
      }
    }
    span.lastSample = std::uint32_t(signal.size() - 1);
    recitation.verses.push_back(span);
  }
  silence(0.7);
  // White noise 20 dB under the speech's power.
  double power = 0;
  std::size_t voiced = 0;
  for (double x : signal)
    if (x != 0) power += x * x, ++voiced;
  const double noise = std::sqrt(power / double(voiced) / 100);
  std::normal_distribution<double> gauss(0, noise);
  for (double x : signal)
    recitation.samples.push_back(
        std::int16_t(std::lround(std::clamp(x + gauss(random), -32768.0, 32767.0))));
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
};

TEST(VerseAligner, FindsEveryVerseOfNoisyUnevenRecitationsWithin100Ms) {
  std::int64_t worst = 0, total = 0, count = 0;
  for (const Layout& layout : Layouts) {
    const Recitation recitation = Recite(layout);
    const int rows = int(recitation.verses.size());
    SCOPED_TRACE("seed " + std::to_string(layout.seed) + ", " + std::to_string(rows) + " verses");
    const Alignment alignment = AlignVerses(recitation.samples, rows);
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

TEST(VerseAligner, SpansFollowOneAnotherAndBoundariesLieInThePauses) {
  const Recitation recitation = Recite(Layouts[3]);
  const Alignment alignment = AlignVerses(recitation.samples, 5);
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
