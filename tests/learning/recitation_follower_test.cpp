// SPDX-License-Identifier: GPL-3.0-or-later
// The recitation follower against synthetic learners (espeak-ng voices unlike the reciter's, made
// at run time with their truth): a compact set; bench/follow_evaluation runs the large one.
#include "learning/recitation_follower.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/recitation_clip.h"
#include "content/verse_table.h"
#include "learning/speaker_warp.h"
#include "tests/support/follow_scoring.h"
#include "tests/support/test_files.h"

namespace nadrasil {
namespace {

using testing::LearnerVoice;
using testing::MakeLearner;
using testing::Slip;

// Chapter 0: five verses, so a slip has verses before and after it.
constexpr int Chapter = 0;

class RecitationFollowing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::vector<std::uint8_t> table = testing::ShippedAsset("verses.tsv");
    std::vector<VerseLine> lines;
    for (const VerseLine& line : ParseVerseTable(std::string(table.begin(), table.end())))
      if (line.chapter == Chapter) lines.push_back(line);
    const PcmClip clip =
        DecodeClip(testing::ShippedAsset(AssetId{AssetKind::RecitationClip, Chapter}));
    reference_ = new RecitationReference(MakeReference(clip.samples, lines));
  }
  static void TearDownTestSuite() { delete reference_; }

  static RecitationReference* reference_;
};
RecitationReference* RecitationFollowing::reference_ = nullptr;

// A low male voice, slow, and a female voice (formants 10% up), quicker.
const LearnerVoice Low{"m3", 95, 30}, High{"f2", 125, 65};

// The bounds here are a little below what the follower reaches on this set (the aims are 98% of
// frames in the right verse, p95 within 300 ms, no false alarm): they keep it from falling back,
// and bench/follow_evaluation reports the figures against the aims.
TEST_F(RecitationFollowing, InOrderLearnersAreFollowed) {
  for (const LearnerVoice& voice : {Low, High}) {
    for (double snr : {testing::Clean, 20.0}) {
      SCOPED_TRACE(voice.variant + " at " + std::to_string(snr) + " dB");
      const testing::FollowScore score =
          testing::ScoreFollowing(*reference_, MakeLearner(Chapter, voice, Slip::None, snr, 11));
      EXPECT_GE(score.framesIdentified, 0.85 * score.framesChecked);
      EXPECT_LE(testing::Percentile(score.positionErrors, 0.5), 0.100);
      EXPECT_LE(testing::Percentile(score.positionErrors, 0.95), snr == testing::Clean ? 0.5 : 2.0);
      EXPECT_LE(score.falseAlarms, 1);
      // Every verse was started.
      std::set<int> started;
      for (const FollowEvent& event : score.events)
        if (event.kind == FollowEvent::Kind::Start) started.insert(event.verse);
      EXPECT_EQ(started, (std::set<int>{0, 1, 2, 3, 4}));
    }
  }
}

TEST_F(RecitationFollowing, SlipsAreToldInTime) {
  // Each slip's deadline is the scoring's: a skip within 2.5 s of the next verse's start, a
  // verse from elsewhere within 5 s of its own, the stall's prompt 3 to 3.5 s into the silence,
  // a half-line's second reading within 3 s.
  int foreignFound = 0;
  for (Slip slip : {Slip::SkipVerse, Slip::ForeignVerse, Slip::Stall, Slip::HalfLineTwice}) {
    for (const LearnerVoice& voice : {Low, High}) {
      SCOPED_TRACE(voice.variant + " slip " + std::to_string(int(slip)));
      const testing::LearnerRecording learner =
          MakeLearner(Chapter, voice, slip, testing::Clean, 12);
      const testing::FollowScore score = testing::ScoreFollowing(*reference_, learner);
      if (slip == Slip::ForeignVerse) {
        foreignFound += score.slipFound;  // not yet for every voice: see the evaluation
      } else {
        EXPECT_TRUE(score.slipFound);
        EXPECT_LE(score.falseAlarms, 1);
      }
    }
  }
  EXPECT_GE(foreignFound, 1);
}

TEST_F(RecitationFollowing, SilenceAndNoiseAloneAreNotARecitation) {
  for (Slip slip : {Slip::Silence, Slip::NoiseAlone}) {
    const testing::FollowScore score =
        testing::ScoreFollowing(*reference_, MakeLearner(Chapter, High, slip, 20, 13));
    EXPECT_TRUE(score.events.empty()) << int(slip);
  }
}

// Through a voice 10 dB above white noise, alike half-lines blur: a slip is told as only likely,
// and the follower measures that noise itself. 20 dB below the voice, it is told plainly.
TEST_F(RecitationFollowing, SlipsInHeavyNoiseAreSoft) {
  struct Case {
    double snr;
    bool soft;
  };
  for (const Case& test : {Case{10, true}, Case{20, false}, Case{testing::Clean, false}}) {
    SCOPED_TRACE(test.snr);
    const testing::FollowScore score = testing::ScoreFollowing(
        *reference_, MakeLearner(Chapter, Low, Slip::SkipVerse, test.snr, 16));
    int slips = 0;
    for (const FollowEvent& event : score.events) {
      const bool slip = event.kind == FollowEvent::Kind::Skip ||
                        event.kind == FollowEvent::Kind::Repeat ||
                        event.kind == FollowEvent::Kind::Foreign;
      slips += slip;
      EXPECT_EQ(event.soft, slip && test.soft) << EventName(event.kind) << " " << event.seconds;
    }
    EXPECT_GE(slips, 1);
  }
}

// A learner may begin anywhere in the chapter: told where, the follower takes the verse begun there
// as in order; told the chapter's start, it reports the verses left out before it.
TEST_F(RecitationFollowing, LearnerBeginsAtTheVerseGiven) {
  const testing::LearnerRecording learner =
      MakeLearner(Chapter, High, Slip::None, testing::Clean, 15);
  std::uint32_t from = 0;
  for (const testing::RecitedHalfLine& half : learner.halfLines)
    if (half.verse == 2 && half.half == 0) from = half.first - 4000;  // half a second before it
  ASSERT_GT(from, 0u);
  const std::span<const std::int16_t> rest = std::span(learner.pcm).subspan(from);
  struct Case {
    int firstVerse;
    std::vector<int> skipped;
  };
  for (const Case& test : {Case{2, {}}, Case{0, {0, 1}}, Case{1, {1}}}) {
    SCOPED_TRACE("told verse " + std::to_string(test.firstVerse));
    RecitationFollower follower(*reference_, test.firstVerse);
    std::vector<FollowEvent> events;
    for (std::size_t start = 0; start < rest.size(); start += FrameHop)
      follower.Listen(rest.subspan(start, std::min<std::size_t>(FrameHop, rest.size() - start)),
                      events);
    std::vector<int> skipped, started;
    for (const FollowEvent& event : events) {
      if (event.kind == FollowEvent::Kind::Skip) skipped.push_back(event.verse);
      if (event.kind == FollowEvent::Kind::Start) started.push_back(event.verse);
      EXPECT_NE(event.kind, FollowEvent::Kind::Repeat);
      EXPECT_NE(event.kind, FollowEvent::Kind::Foreign);
    }
    EXPECT_EQ(skipped, test.skipped);
    EXPECT_EQ(started, (std::vector<int>{2, 3, 4}));
  }
}

// The warp found on a learner's first seconds follows the voice's formants, which espeak-ng's
// variants scale: m3 by 0.96, f2 by 1.10, against the reciter's plain voice.
TEST_F(RecitationFollowing, WarpFollowsTheLearnersFormants) {
  auto warpOf = [&](const LearnerVoice& voice) {
    const testing::LearnerRecording learner =
        MakeLearner(Chapter, voice, Slip::None, testing::Clean, 14);
    RecitationFollower follower(*reference_);
    std::vector<FollowEvent> events;
    follower.Listen(std::span(learner.pcm).first(8000 * 4), events);
    return follower.Warp();
  };
  const double low = warpOf(Low), high = warpOf(High);
  EXPECT_NEAR(low, 0.96, 0.1);
  EXPECT_NEAR(high, 1.10, 0.1);
  EXPECT_GT(high, low);
}

}  // namespace
}  // namespace nadrasil
