// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/first_use_audio_output.h"

#include <gtest/gtest.h>

#include "tests/support/fake_audio_output.h"

namespace nadrasil {
namespace {

using testing::FakeAudioOutput;
using Request = FakeAudioOutput::Request;

// Makes fakes and keeps sight of the one it made.
struct CountingMaker {
  int made = 0;
  FakeAudioOutput* last = nullptr;
  // The returned maker captures this, so the CountingMaker must outlive any FirstUseAudioOutput
  // that holds the maker.
  FirstUseAudioOutput::Maker Maker() {
    return [this] {
      ++made;
      auto output = std::make_unique<FakeAudioOutput>();
      // The unique_ptr goes to FirstUseAudioOutput. last is only a pointer for inspecting the fake
      // it now owns.
      last = output.get();
      return output;
    };
  }
};

TEST(FirstUseAudioOutput, MakesNothingUntilTheFirstPlayAndStopBeforeItIsANoOp) {
  CountingMaker maker;
  FirstUseAudioOutput output(maker.Maker());
  // A Stop before any Play must not cause the maker to be called.
  output.Stop();
  EXPECT_EQ(maker.made, 0);
  EXPECT_FALSE(output.Made());
}

TEST(FirstUseAudioOutput, MakesTheOutputOnceAndPassesEveryRequestOn) {
  CountingMaker maker;
  FirstUseAudioOutput output(maker.Maker());
  const auto first = std::make_shared<const PcmClip>(PcmClip{8000, 1, {1, 2, 3}});
  const auto second = std::make_shared<const PcmClip>(PcmClip{8000, 1, {4}});
  int failures = 0;
  output.Play(first, {}, [&] { ++failures; }, {});
  output.Stop();
  output.Play(second, {}, [&] { failures += 10; }, {});
  ASSERT_EQ(maker.made, 1);
  EXPECT_TRUE(output.Made());
  EXPECT_EQ(maker.last->Requests(), (std::vector{Request::Play, Request::Stop, Request::Play}));
  EXPECT_EQ(maker.last->Played(), (std::vector<std::shared_ptr<const PcmClip>>{first, second}));
  // The failure handler reaches the real output's caller.
  maker.last->FailPlayingClip();
  // The count is 10, not 11 or 1: only the handler passed with the latest Play is called, and only
  // once.
  EXPECT_EQ(failures, 10);
}

}  // namespace
}  // namespace nadrasil
