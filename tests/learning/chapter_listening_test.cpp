// SPDX-License-Identifier: GPL-3.0-or-later
// Reciting to the program without a widget: a synthetic learner (espeak-ng, with its truth) speaks
// into the fake microphone, the chapter's shipped recitation is followed, and prompts go to the
// fake output. What is revealed, prompted and tallied is checked against the learner's truth.
#include "learning/chapter_listening.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "content/content_store.h"
#include "content/recitation_clip.h"
#include "tests/support/fake_audio_input.h"
#include "tests/support/fake_audio_output.h"
#include "tests/support/synthetic_learner.h"

namespace nadrasil {
namespace {

using testing::FakeAudioInput;
using testing::FakeAudioOutput;
using testing::LearnerRecording;
using testing::Slip;
using Change = VerseCover::Change;

// Chapter 0: five verses, the slips in its second.
constexpr int Chapter = 0;
constexpr std::size_t Verses = 5;
constexpr double Rate = 8000;
const testing::LearnerVoice Voice{"m3", 95, 30};

struct Reveal {
  Change change;
  std::size_t verse;
  std::uint64_t heard;  // samples the microphone had heard when it came
};

class ChapterListeningTest : public ::testing::Test {
 protected:
  explicit ChapterListeningTest(std::chrono::milliseconds quietSourceLimit =
                                    std::chrono::seconds(ChapterListening::SilenceLimitSeconds)) {
    practice_ = std::make_unique<ChapterPractice>(
        store_.VersesOf(Chapter), [this] { return store_.ClipOf(Chapter); }, output_, nullptr);
    listening_ = std::make_unique<ChapterListening>(*practice_, input_, nullptr, quietSourceLimit);
    QObject::connect(&practice_->Cover(), &VerseCover::versesChanged,
                     [this](Change change, std::size_t verse) {
                       if (change != Change::Hidden) reveals_.push_back({change, verse, heard_});
                     });
    QObject::connect(listening_.get(), &ChapterListening::prompted, [this](std::size_t verse) {
      prompts_.push_back({verse, heard_});
    });
    QObject::connect(&practice_->Session(), &PracticeSession::stepStarted, [this](std::size_t) {
      if (!firstPromptFrom_ && listening_->Prompting())
        firstPromptFrom_ = std::get<ReciteStep>(*practice_->Session().CurrentStep()).first;
    });
    QObject::connect(listening_.get(), &ChapterListening::troubled,
                     [this](ListeningTrouble trouble) { troubles_.push_back(trouble); });
    QObject::connect(listening_.get(), &ChapterListening::finished,
                     [this](const ListeningSummary& summary) { summaries_.push_back(summary); });
  }

  void StartAndWaitForTheFollower(std::size_t first = 0) {
    listening_->Start(first);
    ASSERT_TRUE(input_.Capturing()) << "the microphone opens as the mode starts";
    ASSERT_TRUE(QTest::qWaitFor([this] { return listening_->Following(); }, 20000));
  }

  // The microphone hears `samples`, 20 ms at a time; heard_ counts them as each block is given.
  // A prompt, unless the test plays it itself, is heard whole from the speaker while the learner
  // waits.
  void Speak(std::span<const std::int16_t> samples) {
    for (std::size_t at = 0; at < samples.size(); at += FakeAudioInput::BlockSamples) {
      const auto block =
          samples.subspan(at, std::min(FakeAudioInput::BlockSamples, samples.size() - at));
      heard_ += block.size();
      input_.Hear(block);
      if (playPrompts_ && listening_->Prompting() && output_.Playing()) {
        playPrompts_ = false;
        const std::vector<std::int16_t> prompt = output_.Heard(SamplesOf(output_.Playing()));
        Speak(prompt);
        output_.HearLastSample();
        playPrompts_ = true;
      }
    }
  }

  static std::size_t SamplesOf(const std::shared_ptr<const PcmClip>& clip) {
    return clip->samples.size();
  }

  void Speak(const LearnerRecording& learner, std::size_t from, std::size_t to) {
    Speak(std::span(learner.pcm).subspan(from, std::min(to, learner.pcm.size()) - from));
  }

  // The learner's half-lines in the order recited, as the reveals they should bring.
  static std::vector<std::pair<Change, std::size_t>> ExpectedReveals(
      const LearnerRecording& learner) {
    std::vector<std::pair<Change, std::size_t>> expected;
    for (const testing::RecitedHalfLine& half : learner.halfLines) {
      if (half.verse < 0) continue;
      const std::pair reveal{half.half == 0 ? Change::FirstHalfRecited : Change::VerseRecited,
                             std::size_t(half.verse)};
      if (std::find(expected.begin(), expected.end(), reveal) == expected.end())
        expected.push_back(reveal);
    }
    return expected;
  }

  const ContentStore store_;
  FakeAudioInput input_;
  FakeAudioOutput output_;
  std::unique_ptr<ChapterPractice> practice_;
  std::unique_ptr<ChapterListening> listening_;
  std::uint64_t heard_ = 0;
  bool playPrompts_ = true;
  std::optional<std::size_t> firstPromptFrom_;
  std::vector<Reveal> reveals_;
  std::vector<std::pair<std::size_t, std::uint64_t>> prompts_;
  std::vector<ListeningTrouble> troubles_;
  std::vector<ListeningSummary> summaries_;
};

TEST_F(ChapterListeningTest, HalfLinesAreRevealedInOrderAsTheLearnerEndsThem) {
  const LearnerRecording learner = MakeLearner(Chapter, Voice, Slip::None, 30, 21);
  StartAndWaitForTheFollower();
  for (std::size_t verse = 0; verse < Verses; ++verse)
    EXPECT_EQ(practice_->Cover().Verses().Of(verse), VerseShown::Hidden);
  Speak(learner, 0, learner.pcm.size());

  std::vector<std::pair<Change, std::size_t>> revealed;
  for (const Reveal& reveal : reveals_) revealed.emplace_back(reveal.change, reveal.verse);
  EXPECT_EQ(revealed, ExpectedReveals(learner));
  // Each half-line comes to light after the learner has said most of it, and soon after its end.
  std::vector<double> lags;
  for (const Reveal& reveal : reveals_) {
    const int half = reveal.change == Change::FirstHalfRecited ? 0 : 1;
    for (const testing::RecitedHalfLine& line : learner.halfLines) {
      if (line.verse != int(reveal.verse) || line.half != half) continue;
      const double lag = (double(reveal.heard) - double(line.last)) / Rate;
      lags.push_back(lag);
      EXPECT_GE(double(reveal.heard), line.first + 0.6 * (line.last - line.first))
          << "verse " << reveal.verse << " half " << half;
      EXPECT_LE(lag, 1.0) << "verse " << reveal.verse << " half " << half;
    }
  }
  for (double lag : lags) std::printf("reveal lag %.2f s\n", lag);

  EXPECT_TRUE(prompts_.empty());
  // The last verse ends the mode: the microphone is closed and every verse was clean.
  EXPECT_FALSE(listening_->Listening());
  EXPECT_FALSE(input_.Capturing());
  ASSERT_EQ(summaries_.size(), 1u);
  EXPECT_EQ(summaries_[0],
            (ListeningSummary{0, std::vector<VerseTally>(Verses, {VerseOutcome::Clean, 0})}));
}

TEST_F(ChapterListeningTest, AStallIsPromptedWithTheReciterNextWordsAndThePromptIsNotFollowed) {
  const LearnerRecording learner = MakeLearner(Chapter, Voice, Slip::Stall, 30, 22);
  const auto slipVerse = std::size_t(learner.slipVerse);
  playPrompts_ = false;
  StartAndWaitForTheFollower();
  // Up to 3.5 s into the stall's silence.
  const std::size_t stalled = learner.slipFrom + std::size_t(3.5 * Rate);
  Speak(learner, 0, stalled);
  ASSERT_EQ(prompts_.size(), 1u);
  EXPECT_EQ(prompts_[0].first, slipVerse);
  const double after = (double(prompts_[0].second) - learner.slipFrom) / Rate;
  EXPECT_GE(after, 2.8);
  EXPECT_LE(after, 3.5);

  // The prompt is the reciter's own next words: the second half-line of the verse stalled in.
  ASSERT_TRUE(output_.Playing());
  const testing::RecitedHalfLine* next = nullptr;
  for (const auto& half : learner.halfLines)
    if (half.verse == int(slipVerse) && half.half == 1) next = &half;
  ASSERT_NE(next, nullptr);
  const PracticeStep& step = practice_->Session().Plan().steps.at(0);
  const auto& recite = std::get<ReciteStep>(step);
  EXPECT_NEAR(double(recite.first), double(next->reciterFirst), 0.4 * Rate);
  EXPECT_LE(recite.last - recite.first, std::size_t(2 * Rate));
  EXPECT_GE(recite.last - recite.first, std::size_t(0.5 * Rate));

  // The microphone hears the prompt from the speaker: it is not followed, nothing is revealed.
  const std::size_t revealedBefore = reveals_.size();
  EXPECT_TRUE(listening_->Prompting());
  Speak(output_.Heard(recite.last - recite.first + 1));
  EXPECT_EQ(reveals_.size(), revealedBefore);
  EXPECT_EQ(practice_->Cover().Verses().Of(slipVerse), VerseShown::FirstHalf);
  output_.HearLastSample();
  EXPECT_FALSE(listening_->Prompting());

  // The learner goes on from the second half-line and recites to the end.
  playPrompts_ = true;
  Speak(learner, stalled, learner.pcm.size());
  EXPECT_EQ(prompts_.size(), 1u);
  ASSERT_EQ(summaries_.size(), 1u);
  std::vector<VerseTally> expected(Verses, {VerseOutcome::Clean, 0});
  expected[slipVerse] = {VerseOutcome::Prompted, 1};
  EXPECT_EQ(summaries_[0].verses, expected);
  EXPECT_FALSE(input_.Capturing());
}

// A learner still silent after the prompt is given the words after it, once the stall's time has
// gone by again.
TEST_F(ChapterListeningTest, SilenceAfterAPromptBringsTheNextWords) {
  const LearnerRecording learner = MakeLearner(Chapter, Voice, Slip::Stall, 30, 22);
  playPrompts_ = false;
  StartAndWaitForTheFollower();
  Speak(learner, 0, learner.slipFrom + std::size_t(3.5 * Rate));
  ASSERT_EQ(prompts_.size(), 1u);
  const auto first = std::get<ReciteStep>(practice_->Session().Plan().steps.at(0));
  output_.HearLastSample();
  const std::vector<std::int16_t> silence(std::size_t(3.0 * Rate));
  Speak(silence);
  EXPECT_EQ(prompts_.size(), 1u) << "not before the stall's time";
  Speak(std::vector<std::int16_t>(std::size_t(0.6 * Rate)));
  ASSERT_EQ(prompts_.size(), 2u);
  EXPECT_EQ(prompts_[1].first, std::size_t(learner.slipVerse));
  const auto second = std::get<ReciteStep>(practice_->Session().Plan().steps.at(0));
  EXPECT_EQ(second.first, first.last + 1);
}

TEST_F(ChapterListeningTest, ASkippedVerseIsPromptedAfterAGraceAndTalliedUnreached) {
  const LearnerRecording learner = MakeLearner(Chapter, Voice, Slip::SkipVerse, 30, 23);
  const auto slipVerse = std::size_t(learner.slipVerse);
  StartAndWaitForTheFollower();
  Speak(learner, 0, learner.slipFrom + std::size_t(5 * Rate));
  ASSERT_FALSE(prompts_.empty());
  EXPECT_EQ(prompts_[0].first, slipVerse);
  const double after = (double(prompts_[0].second) - learner.slipFrom) / Rate;
  EXPECT_GE(after, ChapterListening::SlipGraceSeconds);
  EXPECT_LE(after, 2.5 + ChapterListening::SlipGraceSeconds);
  // From the skipped verse's start.
  EXPECT_EQ(firstPromptFrom_, practice_->Verses()[slipVerse].firstSample);
  Speak(learner, learner.slipFrom + std::size_t(5 * Rate), learner.pcm.size());
  ASSERT_EQ(summaries_.size(), 1u);
  // Never recited: prompted at least the once, maybe again as the learner goes on without it.
  EXPECT_EQ(summaries_[0].verses[slipVerse].outcome, VerseOutcome::NotReached);
  EXPECT_GE(summaries_[0].verses[slipVerse].prompts, 1);
  EXPECT_EQ(summaries_[0].verses[slipVerse + 1].outcome, VerseOutcome::Clean);
}

// Through heavy noise the follower tells a skip only as likely: the skipped verse is marked as the
// learner's turn, and the learner, who recites on without a stall, is never interrupted.
TEST_F(ChapterListeningTest, ALikelySkipInNoiseIsMarkedNotPrompted) {
  const LearnerRecording learner = MakeLearner(Chapter, Voice, Slip::SkipVerse, 10, 23);
  const auto slipVerse = std::size_t(learner.slipVerse);
  std::vector<VerseMark> marks;
  QObject::connect(listening_.get(), &ChapterListening::markChanged,
                   [&](std::optional<VerseMark> mark) {
                     if (mark) marks.push_back(*mark);
                   });
  StartAndWaitForTheFollower();
  Speak(learner, 0, learner.pcm.size());
  const VerseMark turn{practice_->Verses()[slipVerse].row, VersePhase::LearnersTurn};
  EXPECT_NE(std::find(marks.begin(), marks.end(), turn), marks.end());
  EXPECT_TRUE(prompts_.empty());
}

TEST_F(ChapterListeningTest, StopShowingAllAndTheEndOfTheWindowCloseTheMicrophone) {
  const LearnerRecording learner = MakeLearner(Chapter, Voice, Slip::None, 30, 24);
  StartAndWaitForTheFollower();
  Speak(learner, 0, learner.halfLines.at(2).last + std::size_t(0.5 * Rate));
  listening_->Stop();
  EXPECT_FALSE(input_.Capturing());
  ASSERT_EQ(summaries_.size(), 1u);
  EXPECT_EQ(summaries_[0].verses[0].outcome, VerseOutcome::Clean);
  EXPECT_EQ(summaries_[0].verses[4].outcome, VerseOutcome::NotReached);

  // Asking the chapter's practice for anything else ends the mode too.
  StartAndWaitForTheFollower(2);
  practice_->Play({RecitalKind::OneVerse, 0});
  EXPECT_FALSE(input_.Capturing());
  EXPECT_EQ(summaries_.size(), 2u);
  EXPECT_EQ(summaries_[1].firstVerse, 2u);

  // So does showing every verse; showing one does not.
  StartAndWaitForTheFollower();
  practice_->Cover().Reveal(3);
  EXPECT_TRUE(input_.Capturing());
  practice_->Cover().RevealAll();
  EXPECT_FALSE(input_.Capturing());
  EXPECT_EQ(summaries_.size(), 3u);

  StartAndWaitForTheFollower();
  listening_.reset();
  EXPECT_FALSE(input_.Capturing());
  EXPECT_EQ(input_.Requests().back(), FakeAudioInput::Request::Stop);
}

// Each trouble closes the microphone, is told once, and the learner tests themselves instead from
// the first verse not yet recited.
struct TroubleCase {
  const char* name;
  ListeningTrouble trouble;
  bool firstVerseSaid;  // the learner recites the first verse before the trouble
  bool silence;         // the microphone gives only zeros, up to the limit
  bool fail;            // the source goes away
};

class ListeningTroubles : public ChapterListeningTest,
                          public ::testing::WithParamInterface<TroubleCase> {};

TEST_P(ListeningTroubles, FallBackToTestingOneself) {
  const TroubleCase& trouble = GetParam();
  const LearnerRecording learner = MakeLearner(Chapter, Voice, Slip::None, 30, 25);
  StartAndWaitForTheFollower();
  if (trouble.silence) {
    Speak(std::vector<std::int16_t>(
        std::size_t((ChapterListening::SilenceLimitSeconds - 0.1) * Rate)));
    EXPECT_TRUE(troubles_.empty()) << "not before the limit";
    Speak(std::vector<std::int16_t>(std::size_t(0.2 * Rate)));
  }
  if (trouble.firstVerseSaid) Speak(learner, 0, learner.halfLines.at(1).last + std::size_t(Rate));
  if (trouble.fail) input_.Fail();
  ASSERT_EQ(troubles_, std::vector{trouble.trouble});
  EXPECT_FALSE(input_.Capturing());
  EXPECT_FALSE(listening_->Listening());
  // Testing oneself: the learner's turn at the first verse not recited comes first.
  ASSERT_TRUE(QTest::qWaitFor([this] { return practice_->Session().CurrentStep(); }, 5000));
  const auto* turn = std::get_if<TurnStep>(practice_->Session().CurrentStep());
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->row, trouble.firstVerseSaid ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListeningTroubles,
    ::testing::Values(TroubleCase{"NoMicrophone", ListeningTrouble::NoMicrophone, false, false,
                                  true},
                      TroubleCase{"OnlySilence", ListeningTrouble::OnlySilence, false, true, false},
                      TroubleCase{"Lost", ListeningTrouble::MicrophoneLost, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A capture that gives no blocks at all is told by the clock: silent if it never gave any, lost
// if it stopped; blocks that keep coming keep it alive, silent or not.
class QuietSourceTest : public ChapterListeningTest {
 protected:
  QuietSourceTest() : ChapterListeningTest(std::chrono::seconds(1)) {}
};

TEST_F(QuietSourceTest, NoBlocksForTheLimitIsSilenceOrALostMicrophone) {
  listening_->Start(0);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !troubles_.empty(); }, 5000));
  EXPECT_EQ(troubles_, std::vector{ListeningTrouble::OnlySilence});
  EXPECT_FALSE(input_.Capturing());

  listening_->Start(0);
  for (int i = 0; i < 20; ++i) {
    Speak(std::vector<std::int16_t>(std::size_t(0.1 * Rate)));
    QTest::qWait(100);
  }
  EXPECT_EQ(troubles_.size(), 1u) << "two seconds of blocks, none of them late";
  ASSERT_TRUE(QTest::qWaitFor([this] { return troubles_.size() == 2; }, 5000));
  EXPECT_EQ(troubles_.back(), ListeningTrouble::MicrophoneLost);
  EXPECT_FALSE(input_.Capturing());
}

}  // namespace
}  // namespace nadrasil

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
