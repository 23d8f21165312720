// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of what the learner chose, on a made-up chapter of four verses. Every expected step
// is written out from the table below: at 8000 samples a second, 8 samples last a millisecond.
#include "learning/practice_plan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace nadrasil {

// These PrintTo overloads let googletest print hearings and steps by their fields in failure
// messages. They sit in namespace nadrasil rather than the unnamed one because argument-dependent
// lookup searches the types' namespace and ignores using-directives.
void PrintTo(const Hearing& hearing, std::ostream* out) {
  *out << hearing.number << " of " << hearing.of << (hearing.ofPassage ? " (passage)" : "");
}
void PrintTo(const ReciteStep& step, std::ostream* out) {
  *out << "recite " << step.first << ".." << step.last << " row " << step.row << " at "
       << step.speed << ", ";
  // Recite and turn steps end with their hearing; a gap has none.
  PrintTo(step.hearing, out);
}
void PrintTo(const TurnStep& step, std::ostream* out) {
  *out << "turn row " << step.row << " " << step.length.count() << " ms, ";
  PrintTo(step.hearing, out);
}
void PrintTo(const GapStep& step, std::ostream* out) {
  *out << "gap " << step.length.count() << " ms";
}

namespace {

using namespace std::chrono_literals;
using R = ReciteStep;
using T = TurnStep;
using G = GapStep;
using Steps = std::vector<PracticeStep>;

// Each line gives a verse's first and last sample, both inclusive, so 1000 to 1799 is 800 samples.
// The samples between verses, such as 1800 to 1999, belong to no verse, and follow-along stretches
// each verse over them to the next verse's start.
const std::vector<VerseLine> Verses{
    {5, 1, 1000, 1799, u"", u""},  // 800 samples: 100 ms
    {5, 2, 2000, 3599, u"", u""},  // 1600 samples: 200 ms
    {5, 3, 4000, 4399, u"", u""},  // 400 samples: 50 ms
    {5, 4, 5000, 6599, u"", u""},  // 1600 samples: 200 ms
};
// The recording ends past the last verse's end at 6599, so no verse is cut. Cases that pass fewer
// samples cut or drop the verses beyond them.
constexpr std::size_t Recorded = 7000;

// Verse indexes count from zero and rows from one, so firstVerse 1 is row 2. In the first case
// each verse is heard three times in turn, then the three are heard together in two rounds marked
// as of the passage. A turn lasts the heard verse's length times its factor over the speed: 100 ms
// at 0.5 gives 200 ms, 50 ms times 1.5 at 0.75 gives 100 ms, and 200 ms times 2 at 1.25 gives 320
// ms. With 6000 samples the last verse is cut to 5000..5999, 1000 samples, so its turn is 125 ms.
TEST(PracticePlanTest, EachChoiceGivesItsSteps) {
  const struct {
    const char* name;
    PracticeChoice choice;
    std::size_t recorded;
    Steps steps;
  } cases[] = {
      {"verses 2 to 4, each three times, then the three together twice",
       {.firstVerse = 1, .lastVerse = 3, .timesEach = 3, .timesTogether = 2},
       Recorded,
       {R{2000, 3599, 2, 1, {1, 3}}, R{2000, 3599, 2, 1, {2, 3}}, R{2000, 3599, 2, 1, {3, 3}},
        R{4000, 4399, 3, 1, {1, 3}}, R{4000, 4399, 3, 1, {2, 3}}, R{4000, 4399, 3, 1, {3, 3}},
        R{5000, 6599, 4, 1, {1, 3}}, R{5000, 6599, 4, 1, {2, 3}}, R{5000, 6599, 4, 1, {3, 3}},
        R{2000, 3599, 2, 1, {1, 2, true}}, R{4000, 4399, 3, 1, {1, 2, true}},
        R{5000, 6599, 4, 1, {1, 2, true}}, R{2000, 3599, 2, 1, {2, 2, true}},
        R{4000, 4399, 3, 1, {2, 2, true}}, R{5000, 6599, 4, 1, {2, 2, true}}}},
      {"the first verse twice at half speed, each time a turn as long as it heard, a gap between",
       {.timesEach = 2, .turn = TurnLength::AsTheVerse, .gap = 500ms, .speed = 0.5},
       Recorded,
       {R{1000, 1799, 1, 0.5, {1, 2}}, T{1, 200ms, {1, 2}}, G{500ms}, R{1000, 1799, 1, 0.5, {2, 2}},
        T{1, 200ms, {2, 2}}}},
      {"a turn one and a half times the verse at three quarters speed",
       {.firstVerse = 2, .lastVerse = 2, .turn = TurnLength::OneAndAHalf, .speed = 0.75},
       Recorded,
       {R{4000, 4399, 3, 0.75, {1, 1}}, T{3, 100ms, {1, 1}}}},
      {"a turn twice the verse at 1.25",
       {.firstVerse = 1, .lastVerse = 1, .turn = TurnLength::Twice, .speed = 1.25},
       Recorded,
       {R{2000, 3599, 2, 1.25, {1, 1}}, T{2, 320ms, {1, 1}}}},
      {"the passage alone: a gap between its hearings, none between its verses",
       {.firstVerse = 2, .lastVerse = 3, .timesEach = 0, .timesTogether = 2, .gap = 300ms},
       Recorded,
       {R{4000, 4399, 3, 1, {1, 2, true}}, R{5000, 6599, 4, 1, {1, 2, true}}, G{300ms},
        R{4000, 4399, 3, 1, {2, 2, true}}, R{5000, 6599, 4, 1, {2, 2, true}}}},
      {"a turn after each verse of the passage",
       {.firstVerse = 0,
        .lastVerse = 1,
        .timesEach = 0,
        .timesTogether = 1,
        .turn = TurnLength::AsTheVerse},
       Recorded,
       {R{1000, 1799, 1, 1, {1, 1, true}}, T{1, 100ms, {1, 1, true}},
        R{2000, 3599, 2, 1, {1, 1, true}}, T{2, 200ms, {1, 1, true}}}},
      {"the chapter's last verse, the range running past the chapter",
       {.firstVerse = 3, .lastVerse = 9},
       Recorded,
       {R{5000, 6599, 4, 1, {1, 1}}}},
      {"the last verse cut at the recording's end, its turn as long as what is left",
       {.firstVerse = 3, .lastVerse = 3, .turn = TurnLength::AsTheVerse},
       6000,
       {R{5000, 5999, 4, 1, {1, 1}}, T{4, 125ms, {1, 1}}}},
      {"a verse wholly beyond the recording left out of every hearing",
       {.firstVerse = 2, .lastVerse = 3, .timesTogether = 1, .gap = 100ms},
       4500,
       {R{4000, 4399, 3, 1, {1, 1}}, G{100ms}, R{4000, 4399, 3, 1, {1, 1, true}}}},
      {"no verse recorded at all", {.firstVerse = 2, .lastVerse = 3}, 3000, {}},
      {"a range starting past the chapter", {.firstVerse = 4, .lastVerse = 4}, Recorded, {}},
      {"a range given backwards", {.firstVerse = 2, .lastVerse = 1}, Recorded, {}},
      {"no hearings", {.timesEach = 0, .timesTogether = 0}, Recorded, {}},
      {"a speed not offered", {.speed = 0.6}, Recorded, {}},
      {"a negative count taken as none",
       {.timesEach = -1, .timesTogether = 1},
       Recorded,
       {R{1000, 1799, 1, 1, {1, 1, true}}}},
      {"a negative gap taken as none",
       {.timesEach = 2, .gap = -5ms},
       Recorded,
       {R{1000, 1799, 1, 1, {1, 2}}, R{1000, 1799, 1, 1, {2, 2}}}},
      {"a gap of ten minutes held to one",
       {.timesEach = 2, .gap = 10min},
       Recorded,
       {R{1000, 1799, 1, 1, {1, 2}}, G{60s}, R{1000, 1799, 1, 1, {2, 2}}}},
  };
  for (const auto& c : cases) {
    // The plan is built from the choice and the chapter, given as its verses and the number of
    // samples recorded.
    const PracticePlan plan = PlanPractice(c.choice, {Verses, c.recorded});
    EXPECT_EQ(plan.steps, c.steps) << c.name;
    // No choice of practice is marked as repeating.
    EXPECT_FALSE(plan.repeats) << c.name;
  }
  // A chapter with no verses gives an empty plan, compared whole through PracticePlan's equality.
  EXPECT_EQ(PlanPractice({}, {{}, Recorded}), PracticePlan{}) << "a chapter without verses";
}

// A thousand hearings of one verse are held to 99, so the last step is the 99th hearing of 99.
TEST(PracticePlanTest, HearingsAreHeldToNinetyNine) {
  const PracticePlan plan = PlanPractice({.timesEach = 1000}, {Verses, Recorded});
  ASSERT_EQ(plan.steps.size(), 99u);
  EXPECT_EQ(plan.steps.back(), PracticeStep(R{1000, 1799, 1, 1, {99, 99}}));
}

// A recital is given as kind, verse index, speed and repeat; the default is the whole clip, at row
// 0 over samples 0 to recorded minus one. A repeating recital has a hearing of 0, as in {1, 0}.
// Follow-along carries no hearing; it starts with the lead-in 0..999 only from the first verse,
// runs each verse to the next one's start and the last to the recording's end. Turns are rounded
// to the nearest millisecond: 200 ms at 0.75 is 266.7, giving 267, and a last verse cut to 500
// samples is 62.5 ms, giving 63.
TEST(PracticePlanTest, EachRecitalAsAPlan) {
  const struct {
    const char* name;
    Recital recital;
    std::size_t recorded;
    PracticePlan expected;
  } cases[] = {
      {"the whole clip", {}, Recorded, {{R{0, 6999, 0, 1, {1, 1}}}}},
      {"the whole clip slowly, repeated until stopped",
       {RecitalKind::WholeClip, 0, 0.75, true},
       Recorded,
       {{R{0, 6999, 0, 0.75, {1, 0}}}, true}},
      {"the whole clip of an empty recording", {}, 0, {}},
      {"one verse", {RecitalKind::OneVerse, 1}, Recorded, {{R{2000, 3599, 2, 1, {1, 1}}}}},
      {"one verse repeated, slowly",
       {RecitalKind::OneVerse, 2, 0.75, true},
       Recorded,
       {{R{4000, 4399, 3, 0.75, {1, 0}}}, true}},
      {"a verse beyond the chapter, repeated: nothing, not an empty round",
       {RecitalKind::OneVerse, 4, 1, true},
       Recorded,
       {}},
      {"follow along from the first verse: the whole recording, each verse to the next's start",
       {RecitalKind::FollowAlong, 0, 0.75},
       Recorded,
       {{R{0, 999, 0, 0.75, {}}, R{1000, 1999, 1, 0.75, {}}, R{2000, 3999, 2, 0.75, {}},
         R{4000, 4999, 3, 0.75, {}}, R{5000, 6999, 4, 0.75, {}}}}},
      {"from the third verse to the end",
       {RecitalKind::FollowAlong, 2},
       Recorded,
       {{R{4000, 4999, 3, 1, {}}, R{5000, 6999, 4, 1, {}}}}},
      {"from the last verse of a recording that stops inside it",
       {RecitalKind::FollowAlong, 3},
       5500,
       {{R{5000, 5499, 4, 1, {}}}}},
      {"from a verse the recording does not reach", {RecitalKind::FollowAlong, 3}, 4500, {}},
      {"follow along at a speed not offered", {RecitalKind::FollowAlong, 0, 0.6}, Recorded, {}},
      {"talqeen from the second verse",
       {RecitalKind::Talqeen, 1},
       Recorded,
       {{R{2000, 3599, 2, 1, {1, 1}}, T{2, 200ms, {1, 1}}, R{4000, 4399, 3, 1, {1, 1}},
         T{3, 50ms, {1, 1}}, R{5000, 6599, 4, 1, {1, 1}}, T{4, 200ms, {1, 1}}}}},
      {"talqeen of the last verse, slowly: the turn as long as the slowed verse",
       {RecitalKind::Talqeen, 3, 0.75},
       Recorded,
       {{R{5000, 6599, 4, 0.75, {1, 1}}, T{4, 267ms, {1, 1}}}}},
      {"testing oneself from the third verse: the learner's turn before each verse",
       {RecitalKind::TestYourself, 2},
       Recorded,
       {{T{3, 50ms, {}}, R{4000, 4399, 3, 1, {}}, T{4, 200ms, {}}, R{5000, 6599, 4, 1, {}}}}},
      {"testing oneself on the last verse slowly: the turn as long as the slowed verse",
       {RecitalKind::TestYourself, 3, 0.75},
       Recorded,
       {{T{4, 267ms, {}}, R{5000, 6599, 4, 0.75, {}}}}},
      {"testing oneself where the recording stops inside the last verse",
       {RecitalKind::TestYourself, 2},
       5500,
       {{T{3, 50ms, {}}, R{4000, 4399, 3, 1, {}}, T{4, 63ms, {}}, R{5000, 5499, 4, 1, {}}}}},
      {"testing oneself from a verse beyond the chapter",
       {RecitalKind::TestYourself, 4},
       Recorded,
       {}},
      {"testing oneself at a speed not offered", {RecitalKind::TestYourself, 0, 0.6}, Recorded, {}},
  };
  // Steps and the repeat flag are checked apart, so a failure shows which of the two differs.
  for (const auto& c : cases) {
    const PracticePlan plan = PlanRecital(c.recital, {Verses, c.recorded});
    EXPECT_EQ(plan.steps, c.expected.steps) << c.name;
    EXPECT_EQ(plan.repeats, c.expected.repeats) << c.name;
  }
}

// The turn before each verse by the length chosen, the verse heard at the speed chosen.
TEST(PracticePlanTest, TestingOneselfTakesTheTurnLengthChosen) {
  // Each case gives the first verse index, turn length, speed and recorded samples. At 1.25, twice
  // the verse gives 100 ms times 2 over 1.25, 160 ms, and 50 ms gives 80 ms. One and a half times
  // 200 ms at 0.5 gives 600 ms. With 500 samples recorded the first verse, starting at 1000, is
  // not reached, so there are no steps.
  const struct {
    const char* name;
    std::size_t first;
    TurnLength turn;
    double speed;
    std::size_t recorded;
    Steps steps;
  } cases[] = {
      {"twice the verse at 1.25, from the first verse",
       0,
       TurnLength::Twice,
       1.25,
       Recorded,
       {T{1, 160ms, {}}, R{1000, 1799, 1, 1.25, {}}, T{2, 320ms, {}}, R{2000, 3599, 2, 1.25, {}},
        T{3, 80ms, {}}, R{4000, 4399, 3, 1.25, {}}, T{4, 320ms, {}}, R{5000, 6599, 4, 1.25, {}}}},
      {"one and a half times the verse at half speed",
       3,
       TurnLength::OneAndAHalf,
       0.5,
       Recorded,
       {T{4, 600ms, {}}, R{5000, 6599, 4, 0.5, {}}}},
      {"no turn: the recitals alone, each a step of its own",
       1,
       TurnLength::None,
       1,
       Recorded,
       {R{2000, 3599, 2, 1, {}}, R{4000, 4399, 3, 1, {}}, R{5000, 6599, 4, 1, {}}}},
      {"a verse wholly beyond the recording left out",
       1,
       TurnLength::AsTheVerse,
       1,
       4500,
       {T{2, 200ms, {}}, R{2000, 3599, 2, 1, {}}, T{3, 50ms, {}}, R{4000, 4399, 3, 1, {}}}},
      {"no verse recorded", 0, TurnLength::AsTheVerse, 1, 500, {}},
  };
  // A test of oneself is never marked as repeating in these cases.
  for (const auto& c : cases) {
    const PracticePlan plan = PlanTestYourself(c.first, c.turn, c.speed, {Verses, c.recorded});
    EXPECT_EQ(plan.steps, c.steps) << c.name;
    EXPECT_FALSE(plan.repeats) << c.name;
  }
}

}  // namespace
}  // namespace nadrasil
