// SPDX-License-Identifier: GPL-3.0-or-later
// A chapter's practice without a widget: its recitation decoded once, off the interface thread;
// what it reports to its views. The recording is a made-up counting clip, so that each clip played
// shows which samples it holds.
#include "learning/chapter_practice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <future>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/counting_clip.h"
#include "tests/support/fake_audio_output.h"

namespace nadrasil {

void PrintTo(VerseShown shown, std::ostream* out) {
  *out << (shown == VerseShown::Hidden ? "hidden" : shown == VerseShown::Whole ? "whole" : "half");
}

namespace {

using namespace std::chrono_literals;
using testing::FakeAudioOutput;

const std::vector<VerseLine> Verses{
    {5, 1, 100, 199, u"", u""},
    {5, 2, 300, 349, u"", u""},
};

class ChapterPracticeTest : public ::testing::Test {
 protected:
  std::unique_ptr<ChapterPractice> Make(ChapterPractice::ClipDecoder decode) {
    auto practice = std::make_unique<ChapterPractice>(
        Verses, [] { return Bytes(); }, output_, nullptr, std::move(decode));
    QObject::connect(practice.get(), &ChapterPractice::cannotPlay,
                     [this] { said_.push_back("cannot play"); });
    QObject::connect(practice.get(), &ChapterPractice::wholeRecitationHeard,
                     [this] { said_.push_back("heard"); });
    QObject::connect(practice.get(), &ChapterPractice::hearingChanged,
                     [this](std::optional<Hearing> h) {
                       said_.push_back(h ? std::to_string(h->number) + "/" + std::to_string(h->of)
                                         : "no hearing");
                     });
    return practice;
  }

  ChapterPractice::ClipDecoder Counting() {
    return [this](Bytes) {
      ++decodings_;
      return *testing::CountingRecitation(400);
    };
  }

  bool WaitForPlays(std::size_t count) {
    return QTest::qWaitFor([&] { return output_.Played().size() >= count; }, 5000) &&
           output_.Played().size() == count;
  }

  FakeAudioOutput output_;
  std::atomic<int> decodings_ = 0;
  std::vector<std::string> said_;
};

TEST_F(ChapterPracticeTest, DecodesOnceOnFirstUseAndPlaysTheLastVerbAskedMeanwhile) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto practice = Make([this, released](Bytes bytes) {
    released.wait();
    return Counting()(bytes);
  });
  practice->Play({RecitalKind::OneVerse, 0});
  practice->Play({RecitalKind::OneVerse, 1});
  QTest::qWait(50);
  EXPECT_TRUE(output_.Played().empty()) << "nothing before the recitation is decoded";
  release.set_value();
  ASSERT_TRUE(WaitForPlays(1));
  EXPECT_EQ(output_.Playing()->samples, testing::CountingRange(301, 350));

  practice->Play({});
  ASSERT_TRUE(WaitForPlays(2));
  EXPECT_EQ(output_.Playing()->samples.size(), 400u);
  EXPECT_EQ(decodings_, 1);
  // The whole recitation is told as heard once the speaker plays it, not when asked for.
  EXPECT_TRUE(said_.empty());
  output_.SetPlayedPosition(5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !said_.empty(); }, 1000));
  EXPECT_EQ(said_, std::vector<std::string>{"heard"});
}

TEST_F(ChapterPracticeTest, AStopWhileDecodingForgetsTheVerbAndAnUndecodableRecitationSaysSo) {
  auto practice = Make(Counting());
  practice->Play({});
  practice->Stop();
  QTest::qWait(100);
  EXPECT_TRUE(output_.Played().empty());

  auto broken = Make([](Bytes) -> PcmClip { throw std::runtime_error("not a clip"); });
  broken->Play({});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !said_.empty(); }, 5000));
  broken->Play({RecitalKind::OneVerse, 0});
  EXPECT_EQ(said_, (std::vector<std::string>{"cannot play", "cannot play"}));
  EXPECT_TRUE(output_.Played().empty());
}

TEST_F(ChapterPracticeTest, APassageToldItsHearingsAndSpaceAtRestPlaysTheWholeClip) {
  auto practice = Make(Counting());
  practice->Practise({.firstVerse = 1, .lastVerse = 1, .timesEach = 2});
  ASSERT_TRUE(WaitForPlays(1));
  output_.HearLastSample();
  ASSERT_TRUE(WaitForPlays(2));
  EXPECT_EQ(said_, (std::vector<std::string>{"1/2", "2/2"}));
  practice->PauseOrResume();
  EXPECT_EQ(practice->Session().CurrentState(), PracticeSession::State::Paused);
  practice->PauseOrResume();
  EXPECT_EQ(practice->Session().CurrentState(), PracticeSession::State::Playing);
  practice->Stop();
  EXPECT_EQ(said_.back(), "no hearing");

  practice->PauseOrResume();
  ASSERT_TRUE(WaitForPlays(4));
  EXPECT_EQ(output_.Playing()->samples.size(), 400u);
}

// Testing oneself hides the verses from the one chosen as it is asked, before the recitation is
// decoded; the learner's turn at a verse comes before it is played, and the verse comes to light
// once its recital is heard, not when it is asked of the output. Outside a test, a verse heard
// stays hidden.
TEST_F(ChapterPracticeTest, TestingOneselfRevealsEachVerseOnceItsRecitalIsHeard) {
  auto practice = Make(Counting());
  const HiddenVerses& hidden = practice->Cover().Verses();
  std::vector<std::string> marks;  // each mark, and how many clips had been played by then
  QObject::connect(
      &practice->Session(), &PracticeSession::markChanged, [&](std::optional<VerseMark> mark) {
        if (!mark) return;
        marks.push_back((mark->phase == VersePhase::LearnersTurn ? "turn " : "recited ") +
                        std::to_string(mark->row) + " after " +
                        std::to_string(output_.Played().size()) + " plays");
      });
  practice->Play({RecitalKind::TestYourself, 0});
  EXPECT_EQ(hidden.Of(0), VerseShown::Hidden) << "at once";
  EXPECT_EQ(hidden.Of(1), VerseShown::Hidden);
  ASSERT_TRUE(WaitForPlays(1));
  EXPECT_EQ(output_.Playing()->samples, testing::CountingRange(101, 200));
  EXPECT_EQ(marks, std::vector<std::string>{"turn 1 after 0 plays"});
  EXPECT_EQ(hidden.Of(0), VerseShown::Hidden) << "asked of the output, not yet heard";

  output_.SetPlayedPosition(3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hidden.Of(0) == VerseShown::Whole; }, 1000));
  EXPECT_EQ(hidden.Of(1), VerseShown::Hidden);
  output_.HearLastSample();
  ASSERT_TRUE(WaitForPlays(2));
  EXPECT_EQ(output_.Playing()->samples, testing::CountingRange(301, 350));
  EXPECT_EQ(marks, (std::vector<std::string>{"turn 1 after 0 plays", "recited 1 after 1 plays",
                                             "turn 2 after 1 plays"}));
  practice->Stop();
  EXPECT_EQ(hidden.Of(1), VerseShown::Hidden) << "stopped before it was heard";

  practice->Play({RecitalKind::OneVerse, 1});
  ASSERT_TRUE(WaitForPlays(3));
  output_.SetPlayedPosition(3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return practice->Session().Mark().has_value(); }, 1000));
  EXPECT_EQ(hidden.Of(1), VerseShown::Hidden) << "heard outside a test";
}

// Showing every verse ends a test, whether it plays or waits for the recitation's decoding;
// showing one verse does not, and a verb that is no test goes on.
TEST_F(ChapterPracticeTest, ShowingEveryVerseEndsATest) {
  auto practice = Make(Counting());
  practice->Play({RecitalKind::TestYourself, 0});
  ASSERT_TRUE(WaitForPlays(1));
  practice->Cover().Reveal(1);
  EXPECT_NE(practice->Session().CurrentState(), PracticeSession::State::Stopped);
  practice->Cover().RevealAll();
  EXPECT_EQ(practice->Session().CurrentState(), PracticeSession::State::Stopped);

  auto waiting = Make([](Bytes) {
    std::this_thread::sleep_for(100ms);
    return *testing::CountingRecitation(400);
  });
  waiting->Play({RecitalKind::TestYourself, 0});
  waiting->Cover().RevealAll();
  QTest::qWait(300);
  EXPECT_EQ(output_.Played().size(), 1u) << "the test asked for before decoding is forgotten";

  practice->Play({RecitalKind::OneVerse, 0});
  ASSERT_TRUE(WaitForPlays(2));
  practice->Cover().HideFrom(0);
  practice->Cover().RevealAll();
  EXPECT_NE(practice->Session().CurrentState(), PracticeSession::State::Stopped);
}

}  // namespace
}  // namespace nadrasil

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
