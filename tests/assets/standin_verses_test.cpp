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

constexpr std::int64_t Tolerance = 800;  // 100 ms at 8000 Hz

TEST(StandinRecitations, AlignFindsEveryVerseWithin100MsOfWhereTheGeneratorPutIt) {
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
      for (const auto& [edge, at, known] :
           {std::tuple{"start", found.verses[v].firstSample, made.verses[v].firstSample},
            std::tuple{"end", found.verses[v].lastSample, made.verses[v].lastSample}}) {
        const std::int64_t error = std::abs(std::int64_t(at) - std::int64_t(known));
        EXPECT_LE(error, Tolerance)
            << "verse " << v + 1 << "'s " << edge << ": found at " << at << ", put at " << known;
        worst = std::max(worst, error);
        total += error;
        ++count;
      }
      EXPECT_EQ(table[v].firstSample, found.verses[v].firstSample) << "row " << v + 1;
      EXPECT_EQ(table[v].lastSample, found.verses[v].lastSample) << "row " << v + 1;
    }
  }
  std::printf("stand-in recitations: %lld verse edges, worst %.1f ms, mean %.1f ms\n",
              (long long)count, double(worst) / 8, double(total) / double(count) / 8);
}

}  // namespace
}  // namespace nadrasil::tools
