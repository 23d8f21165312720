// SPDX-License-Identifier: GPL-3.0-or-later
// The verse table's check: a table of broken tables, each refused with its chapter, row and rule.
#include <gtest/gtest.h>

#include <functional>

#include "content/clip_format.h"
#include "tests/support/synthetic_sound.h"
#include "tests/tools/verse_table_fixtures.h"
#include "tools/asset_check/asset_check.h"
#include "tools/asset_check/chapter_figures.h"

namespace nadrasil::tools {
namespace {

using Lines = std::vector<VerseLine>;

// Silent recitations of each chapter's length with a second of voice in the middle of each
// fixture verse, so every fixture boundary lies in a pause.
const Recitations& QuietBoundaries() {
  // Built once on first use. Each test copies it before changing it, so one broken case cannot
  // leak into the next.
  static const Recitations recitations = [] {
    Recitations made;
    const std::vector<std::int16_t> voice = nadrasil::testing::SyntheticVowel(1.0);
    for (const VerseLine& line : testing::FixtureVerseLines()) {
      auto& samples = made[std::size_t(line.chapter)];
      // Every row of a chapter resizes to the same length, clipBlocks times ClipBlockSamples of
      // silence. Later rows therefore keep the voice already copied in.
      samples.resize(std::size_t(Figures[std::size_t(line.chapter)].clipBlocks) * ClipBlockSamples);
      // The voice is centred on the verse's middle, so a verse's edges, and the boundaries between
      // verses, stay silent.
      const std::size_t middle = (line.firstSample + line.lastSample) / 2;
      std::copy(voice.begin(), voice.end(),
                samples.begin() + std::ptrdiff_t(middle - voice.size() / 2));
    }
    return made;
  }();
  return recitations;
}

// This returns end() when no such row exists. Callers dereference it unchecked, so the fixture
// must hold the chapter and row.
Lines::iterator Find(Lines& lines, int chapter, int row) {
  return std::find_if(lines.begin(), lines.end(), [&](const VerseLine& line) {
    return line.chapter == chapter && line.row == row;
  });
}

// The lines are formatted into table text and checked as bytes, as a file would be. A null
// recitations pointer skips every check that needs the sound.
Violations Check(const Lines& lines, const Recitations* recitations) {
  const std::string text = FormatVerseTable(lines);
  return CheckVerseTable({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                         recitations);
}

TEST(VerseTableCheck, TheFixtureTableFitsWithAndWithoutTheSound) {
  EXPECT_EQ(Check(testing::FixtureVerseLines(), nullptr), Violations{});
  EXPECT_EQ(Check(testing::FixtureVerseLines(), &QuietBoundaries()), Violations{});
}

struct BrokenTable {
  const char* what;
  std::function<void(Lines&, Recitations&)> breakIt;
  std::string refusal;  // the start of the one refusal expected
};

// Each change breaks exactly one rule, so each case expects exactly one refusal.
const std::vector<BrokenTable> BrokenTables{
    {"a row left out", [](Lines& lines, Recitations&) { lines.erase(Find(lines, 5, 5)); },
     "chapter 5 row 5: is missing; the verse picture has 5 rows"},
    {"a chapter left out", [](Lines& lines, Recitations&) { lines.erase(Find(lines, 17, 1)); },
     "chapter 17 row 1: is missing; the verse picture has 1 rows"},
    {"a row too many",
     [](Lines& lines, Recitations&) {
       VerseLine extra = *Find(lines, 8, 1);
       extra.row = 2;
       // The extra row starts 1000 samples after row 1 and lasts 20001 samples, so only the row
       // count is wrong.
       extra.firstSample = extra.lastSample + 1000;
       extra.lastSample = extra.firstSample + 20000;
       // It is inserted straight after row 1, keeping the rows in order.
       lines.insert(Find(lines, 8, 1) + 1, extra);
     },
     "chapter 8 row 2: is one row too many; the verse picture has 1 rows"},
    {"past the recitation's end",
     [](Lines& lines, Recitations&) { Find(lines, 17, 1)->lastSample = 140 * 512; },
     "chapter 17 row 1: ends at sample 71680, past the recitation's end (it has 71680 samples)"},
    {"too short for a verse",
     [](Lines& lines, Recitations&) {
       const auto line = Find(lines, 3, 2);
       // Start and end are both inclusive: 12000 samples at 8000 per second is 1.500 s.
       line->lastSample = line->firstSample + 11999;
     },
     "chapter 3 row 2: lasts 1.500 s, too short for a verse (at least 2.000 s)"},
    {"overlapping its predecessor",
     [](Lines& lines, Recitations&) {
       // Row 2 now starts on row 1's last sample, so the two rows share one sample.
       Find(lines, 6, 2)->firstSample = Find(lines, 6, 1)->lastSample;
     },
     "chapter 6 row 2: starts at sample"},
    {"a boundary in the voice",
     [](Lines& lines, Recitations& recitations) {
       // The vowel is centred on row 1's last sample, putting voice in the pause before row 2. The
       // refusal therefore names row 2.
       const std::size_t boundary = Find(lines, 10, 1)->lastSample;
       const std::vector<std::int16_t> voice = nadrasil::testing::SyntheticVowel(0.6);
       std::copy(voice.begin(), voice.end(),
                 recitations[10].begin() + std::ptrdiff_t(boundary - voice.size() / 2));
     },
     "chapter 10 row 2: the boundary before it, at "},
};

TEST(VerseTableCheck, RefusesEachBrokenTableNamingItsChapterRowAndRule) {
  for (const BrokenTable& broken : BrokenTables) {
    SCOPED_TRACE(broken.what);
    Lines lines = testing::FixtureVerseLines();
    // A fresh copy of the shared sound for each case, since breakIt may write into it.
    Recitations recitations = QuietBoundaries();
    broken.breakIt(lines, recitations);
    const Violations violations = Check(lines, &recitations);
    ASSERT_EQ(violations.size(), 1u) << ::testing::PrintToString(violations);
    EXPECT_TRUE(violations[0].starts_with(broken.refusal)) << violations[0];
  }
}

// At the limit: a verse of two seconds, 16,000 samples, is long enough; one sample less is not,
// and the refusal does not round it up to two seconds.
TEST(VerseTableCheck, AVerseOfTwoSecondsIsLongEnoughAndOneSampleLessIsNot) {
  Lines lines = testing::FixtureVerseLines();
  const auto line = Find(lines, 3, 2);
  // A span from first to first+15999 inclusive holds 16000 samples, exactly 2.000 s.
  line->lastSample = line->firstSample + 15999;
  EXPECT_EQ(Check(lines, nullptr), Violations{});
  // 15999 samples is 1.999875 s. Rounding to three places would show 2.000, so the expected 1.999
  // shows the value is cut, not rounded.
  line->lastSample -= 1;
  EXPECT_EQ(Check(lines, nullptr),
            Violations{"chapter 3 row 2: lasts 1.999 s, too short for a verse (at least 2.000 s)"});
}

TEST(VerseTableCheck, ATableThatDoesNotReadIsRefusedWithItsLine) {
  const std::string text = "# columns\n3\t1\t10\n";
  const Violations violations =
      CheckVerseTable({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, nullptr);
  ASSERT_EQ(violations.size(), 1u);
  EXPECT_TRUE(violations[0].starts_with("verse table line 2: has 3 fields")) << violations[0];
}

}  // namespace
}  // namespace nadrasil::tools
