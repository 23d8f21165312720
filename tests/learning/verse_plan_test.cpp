// SPDX-License-Identifier: GPL-3.0-or-later
// What each verse verb plays, and which row each of its samples marks, on a small made-up
// recitation: samples numbered from 1 so that each copied stretch shows where it came from.
#include "learning/verse_plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/counting_clip.h"

namespace nadrasil {
namespace {

using Samples = std::vector<std::int16_t>;

constexpr auto Recitation = testing::CountingRecitation;
constexpr auto Range = testing::CountingRange;

Samples Join(std::initializer_list<Samples> parts) {
  Samples all;
  for (const Samples& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Three rows; the recitation's samples are numbered 1..1000, so sample i holds i + 1.
const std::vector<VerseLine> Verses{
    {3, 1, 100, 199, u"", u""},
    {3, 2, 300, 349, u"", u""},
    {3, 3, 600, 899, u"", u""},
};
constexpr VerseMark Row1{1, VersePhase::Recited};
constexpr VerseMark Row2{2, VersePhase::Recited};
constexpr VerseMark Row3{3, VersePhase::Recited};
constexpr VerseMark Turn2{2, VersePhase::LearnersTurn};
constexpr VerseMark Turn3{3, VersePhase::LearnersTurn};

TEST(VersePlanTest, EachRecitalPlaysItsSamplesAndMarksItsRows) {
  const auto recitation = Recitation(1000);
  struct Case {
    const char* name;
    Recital recital;
    Samples played;  // empty: the recitation itself
    std::vector<MarkedSpan> spans;
  };
  const Case cases[] = {
      {"whole clip", {RecitalKind::WholeClip, 0, {}}, {}, {}},
      {"follow along",
       {RecitalKind::FollowAlong, 0, {.speed = 0.75}},
       {},
       {{100, 199, Row1}, {300, 349, Row2}, {600, 899, Row3}}},
      {"one verse", {RecitalKind::OneVerse, 1, {}}, Range(301, 350), {{0, 49, Row2}}},
      {"one verse, repeated",
       {RecitalKind::OneVerse, 2, {.repeat = true}},
       Range(601, 900),
       {{0, 299, Row3}}},
      {"talqeen from the second",
       {RecitalKind::Talqeen, 1, {}},
       Join({Range(301, 350), Samples(50, 0), Range(601, 900), Samples(300, 0)}),
       {{0, 49, Row2}, {50, 99, Turn2}, {100, 399, Row3}, {400, 699, Turn3}}},
  };
  for (const Case& c : cases) {
    const VersePlan plan = PlanOf(c.recital, recitation, Verses);
    ASSERT_NE(plan.clip, nullptr) << c.name;
    EXPECT_EQ(plan.clip->samples, c.played.empty() ? recitation->samples : c.played) << c.name;
    EXPECT_EQ(plan.spans, c.spans) << c.name;
  }
}

TEST(VersePlanTest, SpansBeyondTheDecodedClipAreCutAtItsEnd) {
  // The recording decoded a little shorter than the table says: the last verse is cut, and one
  // wholly beyond it plays nothing.
  const auto recitation = Recitation(700);
  const VersePlan talqeen = PlanOf({RecitalKind::Talqeen, 2, {}}, recitation, Verses);
  EXPECT_EQ(talqeen.clip->samples, Join({Range(601, 700), Samples(100, 0)}));
  const VersePlan beyond = PlanOf({RecitalKind::OneVerse, 0, {}}, recitation,
                                  std::vector<VerseLine>{{3, 1, 800, 900, u"", u""}});
  EXPECT_TRUE(beyond.clip->samples.empty());
  EXPECT_TRUE(beyond.spans.empty());
}

TEST(VersePlanTest, MarkAtEachEdge) {
  const std::vector<MarkedSpan> spans{{100, 199, Row1}, {200, 299, Turn2}, {600, 899, Row3}};
  const struct {
    std::optional<std::size_t> position;
    std::optional<VerseMark> mark;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {0, std::nullopt},
      {99, std::nullopt},
      {100, Row1},
      {199, Row1},
      {200, Turn2},
      {299, Turn2},
      {300, std::nullopt},
      {599, std::nullopt},
      {600, Row3},
      {899, Row3},
      {900, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MarkAt(spans, c.position), c.mark) << c.position.value_or(99999);
  EXPECT_EQ(MarkAt({}, 5), std::nullopt);
}

}  // namespace
}  // namespace nadrasil
