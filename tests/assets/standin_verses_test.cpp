// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in recitations against what their generator knows of them: the aligner finds every
// verse where the generator put it, and the shipped verse table holds what the aligner found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "content/content_store.h"
#include "content/recitation_clip.h"
#include "tools/asset_check/chapter_figures.h"
#include "tools/standins/generators.h"
#include "tools/verse_align/aligner.h"

namespace nadrasil::tools {
namespace {

// Each span holds its verse's sound whole, and the coder smears a sound's start and end over
// its 128 ms window into the silence around it: a span reaches past what the generator put
// there by that smear, a frame and align's 40 ms to spare, and never further.
constexpr std::int64_t LongestReach = 1440;  // 180 ms at 8000 Hz

TEST(StandinRecitations, AlignHoldsEveryVerseWhereTheGeneratorPutIt) {
  const ContentStore store;
  std::int64_t worst = 0, total = 0, count = 0;
  for (const ChapterFigures& figures : Figures) {
    SCOPED_TRACE("chapter " + std::to_string(figures.chapter));
    const StandinRecitation made = ReciteStandin(figures.chapter);
    ASSERT_EQ(int(made.verses.size()), figures.verseRows);
    const Alignment found =
        AlignVerses(DecodeClip(store.ClipOf(figures.chapter)).samples, figures.verseRows);
    const std::vector<VerseLine> table = store.VersesOf(figures.chapter);
    ASSERT_EQ(found.verses.size(), made.verses.size());
    ASSERT_EQ(table.size(), made.verses.size());
    for (std::size_t v = 0; v < made.verses.size(); ++v) {
      for (const auto& [edge, reach] :
           {std::pair{"start", std::int64_t(made.verses[v].firstSample) -
                                   std::int64_t(found.verses[v].firstSample)},
            std::pair{"end", std::int64_t(found.verses[v].lastSample) -
                                 std::int64_t(made.verses[v].lastSample)}}) {
        EXPECT_GE(reach, 0) << "verse " << v + 1 << "'s " << edge << " is " << -reach
                            << " samples inside its sound";
        EXPECT_LE(reach, LongestReach)
            << "verse " << v + 1 << "'s " << edge << " reaches " << reach << " samples beyond it";
        worst = std::max(worst, reach);
        total += reach;
        ++count;
      }
      EXPECT_EQ(table[v].firstSample, found.verses[v].firstSample) << "row " << v + 1;
      EXPECT_EQ(table[v].lastSample, found.verses[v].lastSample) << "row " << v + 1;
    }
  }
  std::printf(
      "stand-in recitations: %lld verse edges reach beyond their sound by %.1f ms at most, "
      "%.1f ms on average\n",
      (long long)count, double(worst) / 8, double(total) / double(count) / 8);
}

}  // namespace
}  // namespace nadrasil::tools
