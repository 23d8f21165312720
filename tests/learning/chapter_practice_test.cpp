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
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/counting_clip.h"
#include "tests/support/fake_audio_output.h"

namespace nadrasil {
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

}  // namespace
}  // namespace nadrasil

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
