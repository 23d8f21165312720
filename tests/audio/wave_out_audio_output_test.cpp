// SPDX-License-Identifier: GPL-3.0-or-later
// Windows' sound output, everything but the device's own calls, against a stand-in for the device
// that plays what it is given when the test says so.
#include "audio/wave_out_audio_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fake_wave_out.h"

namespace nadrasil {
namespace {

using testing::FakeWaveOut;
using Unit = FakeWaveOut::Unit;

constexpr std::size_t SilenceBytes = 3200;  // 200 ms at 8000 Hz, mono
constexpr std::size_t SecondOfBytes = 16000;

// The user-interface thread's queue: the output posts its reports here, the test runs them.
class Posted {
 public:
  WaveOutAudioOutput::Poster Poster() {
    return [this](std::function<void()> run) {
      const std::lock_guard lock(mutex_);
      queue_.push_back(std::move(run));
    };
  }
  std::size_t Waiting() {
    const std::lock_guard lock(mutex_);
    return queue_.size();
  }
  void Run() {
    std::deque<std::function<void()>> now;
    {
      const std::lock_guard lock(mutex_);
      now.swap(queue_);
    }
    for (auto& run : now) run();
  }
  // Runs what is posted until `condition` holds, up to five seconds; whether it did.
  bool RunUntil(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (Run(); !condition(); Run()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

struct Reports {
  int failures = 0;
  int ends = 0;
};

std::shared_ptr<const PcmClip> Ramp(std::size_t samples, int channels = 1, int sampleRate = 8000) {
  auto clip = std::make_shared<PcmClip>(PcmClip{sampleRate, channels, {}});
  clip->samples.resize(samples);
  for (std::size_t i = 0; i < samples; ++i)
    clip->samples[i] = static_cast<std::int16_t>(i * 37 % 30000 + 1);  // never silent
  return clip;
}

// Everything but the device, a fake device, and the posted reports.
struct Rig {
  explicit Rig(Unit unit = Unit::Bytes) : device(unit) {}

  void Play(std::shared_ptr<const PcmClip> clip, Playback how = {}) {
    output->Play(
        std::move(clip), how, [this] { ++reports.failures; }, [this] { ++reports.ends; });
  }

  Posted posted;  // first: it outlives the output's thread
  FakeWaveOut device;
  Reports reports;
  std::unique_ptr<WaveOutAudioOutput> output =
      std::make_unique<WaveOutAudioOutput>(posted.Poster(), device.Maker());
};

// The device counts bytes or samples, whichever its driver keeps; the position is the clip's own
// sample heard, per channel and mapped back from a slowed clip.
struct PositionCase {
  std::string name;
  Unit unit;
  int channels;
  double speed;
  std::size_t framesPlayed;
  std::size_t heard;
};

void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.name; }

class WaveOutPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(WaveOutPositionTest, IsTheClipSampleTheDeviceHasPlayed) {
  const PositionCase& c = GetParam();
  Rig rig(c.unit);
  EXPECT_EQ(rig.output->PlayedPosition(), std::nullopt) << "before any play";
  rig.Play(Ramp(8000 * std::size_t(c.channels), c.channels), {.speed = c.speed});
  const std::size_t bytes = c.framesPlayed * 2 * std::size_t(c.channels);
  ASSERT_TRUE(rig.device.WaitFor([&](const FakeWaveOut& d) { return d.QueuedBytes() >= bytes; }));
  ASSERT_TRUE(rig.device.PlayBytes(bytes));
  EXPECT_EQ(rig.output->PlayedPosition(), c.heard);
  rig.output->Stop();
  EXPECT_EQ(rig.output->PlayedPosition(), std::nullopt) << "after Stop";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaveOutPositionTest,
    ::testing::Values(PositionCase{"MonoInBytes", Unit::Bytes, 1, 1, 1000, 1000},
                      PositionCase{"StereoInBytes", Unit::Bytes, 2, 1, 1000, 1000},
                      PositionCase{"MonoInSamples", Unit::Samples, 1, 1, 1000, 1000},
                      PositionCase{"StereoInSamples", Unit::Samples, 2, 1, 1000, 1000},
                      PositionCase{"SlowedInBytes", Unit::Bytes, 1, 0.75, 1000, 750}),
    [](const auto& info) { return info.param.name; });

// The device hears the clip whole and in order, then the silence that covers a driver's late
// tail, never more than a second queued; the end is reported once, after the device has finished
// with the last buffer, and the device is closed.
TEST(WaveOutAudioOutputTest, HandsOverEverySampleAndReportsTheEndOnceTheLastBufferIsDone) {
  Rig rig;
  const auto clip = Ramp(9876);  // 1.2345 s: the last buffer is part full
  const std::size_t total = clip->samples.size() * 2 + SilenceBytes;
  rig.Play(clip);
  std::size_t played = 0;
  std::size_t mostQueued = 0;
  bool checkedAtTheLastBuffer = false;
  while (played < total) {
    ASSERT_TRUE(rig.device.WaitFor([](const FakeWaveOut& d) { return d.QueuedBytes() > 0; }))
        << "the device ran dry after " << played << " bytes";
    const std::size_t queued = rig.device.QueuedBytes();
    mostQueued = std::max(mostQueued, queued);
    if (played + queued == total && !checkedAtTheLastBuffer) {
      // Everything is queued, not all played: give the sound thread time to look again.
      checkedAtTheLastBuffer = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      rig.posted.Run();
      EXPECT_EQ(rig.reports.ends, 0) << "the end reported before the device played it";
    }
    const std::size_t now = std::min<std::size_t>(queued, 777);
    ASSERT_TRUE(rig.device.PlayBytes(now));
    played += now;
  }
  EXPECT_TRUE(checkedAtTheLastBuffer);
  ASSERT_TRUE(rig.posted.RunUntil([&] { return rig.reports.ends > 0; })) << "no end reported";
  EXPECT_TRUE(rig.device.WaitFor([](const FakeWaveOut& d) { return !d.IsOpen(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  rig.posted.Run();
  EXPECT_EQ(rig.reports.ends, 1);
  EXPECT_EQ(rig.reports.failures, 0);
  EXPECT_LE(mostQueued, SecondOfBytes);
  EXPECT_EQ(rig.output->PlayedPosition(), std::nullopt);

  std::vector<std::int16_t> expected = clip->samples;
  expected.resize(expected.size() + SilenceBytes / 2, 0);
  EXPECT_EQ(rig.device.Heard(), expected);
}

TEST(WaveOutAudioOutputTest, ARepeatedClipGoesOnWithoutAnEnd) {
  Rig rig;
  rig.Play(Ramp(800), {.repeat = true});  // 0.1 s, then a pause of 0.5 s
  for (std::size_t played = 0; played < 3 * (1600 + 8000);) {
    ASSERT_TRUE(rig.device.WaitFor([](const FakeWaveOut& d) { return d.QueuedBytes() > 0; }));
    const std::size_t now = std::min<std::size_t>(rig.device.QueuedBytes(), 1000);
    rig.device.PlayBytes(now);
    played += now;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  rig.posted.Run();
  EXPECT_EQ(rig.reports.ends, 0);
  EXPECT_TRUE(rig.device.IsOpen());
  rig.output->Stop();
  EXPECT_TRUE(rig.device.WaitFor([](const FakeWaveOut& d) { return !d.IsOpen(); }));
}

// Stop, or the next Play, ends the clip at once: the device is reset and closed, and the old
// clip reports nothing, even when the device had played all of it just before.
TEST(WaveOutAudioOutputTest, StopAndTheNextPlayEndTheClipWithoutAReport) {
  Rig rig;
  rig.Play(Ramp(8000));
  ASSERT_TRUE(rig.device.WaitFor([](const FakeWaveOut& d) { return d.QueuedBytes() > 0; }));
  rig.device.PlayBytes(4000);
  rig.output->Stop();
  EXPECT_TRUE(rig.device.WaitFor([](const FakeWaveOut& d) { return !d.IsOpen(); }));
  EXPECT_EQ(rig.output->PlayedPosition(), std::nullopt);

  // Short enough to be queued whole at once: played out, then stopped before the thread looks.
  rig.Play(Ramp(400));
  ASSERT_TRUE(rig.device.WaitFor([](const FakeWaveOut& d) { return d.QueuedBytes() == 4000; }));
  rig.device.PlayAll();
  rig.output->Stop();
  ASSERT_TRUE(rig.device.WaitFor([](const FakeWaveOut& d) { return !d.IsOpen(); }));

  // A clip replaced by the next Play, which is heard to its end (told apart by its rate).
  rig.Play(Ramp(8000));
  rig.output->Play(
      Ramp(1600, 1, 16000), {}, [] {}, [&] { rig.reports.ends += 100; });
  ASSERT_TRUE(rig.device.WaitFor(  // 0.1 s and 0.2 s of silence at 16000 Hz
      [](const FakeWaveOut& d) { return d.SampleRate() == 16000 && d.QueuedBytes() == 9600; }));
  rig.device.PlayAll();
  ASSERT_TRUE(rig.posted.RunUntil([&] { return rig.reports.ends >= 100; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  rig.posted.Run();
  EXPECT_EQ(rig.reports.ends, 100) << "the stopped or replaced clips reported an end";
  EXPECT_EQ(rig.reports.failures, 0);
}

// No device, or one that goes away while it plays: one failure report and no end.
struct LossCase {
  std::string name;
  bool present;
  std::optional<int> writesUntilLost;
};

void PrintTo(const LossCase& c, std::ostream* out) { *out << c.name; }

class WaveOutLossTest : public ::testing::TestWithParam<LossCase> {};

TEST_P(WaveOutLossTest, IsReportedOnceAsAFailureAndNeverAsAnEnd) {
  Rig rig;
  rig.device.SetPresent(GetParam().present);
  rig.device.SetWritesUntilLost(GetParam().writesUntilLost);
  rig.Play(Ramp(16000));  // two seconds: more buffers than the device holds at once
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (rig.reports.failures == 0 && std::chrono::steady_clock::now() < until) {
    rig.device.PlayBytes(1600);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    rig.posted.Run();
  }
  EXPECT_TRUE(rig.device.WaitFor([](const FakeWaveOut& d) { return !d.IsOpen(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  rig.posted.Run();
  EXPECT_EQ(rig.reports.failures, 1);
  EXPECT_EQ(rig.reports.ends, 0);
  EXPECT_EQ(rig.output->PlayedPosition(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveOutLossTest,
                         ::testing::Values(LossCase{"NoDevice", false, std::nullopt},
                                           LossCase{"LostWhilePlaying", true, 12}),
                         [](const auto& info) { return info.param.name; });

// A report on its way when the output is destroyed never arrives.
TEST(WaveOutAudioOutputTest, ReportsPostedBeforeTheOutputWentAreDropped) {
  Rig rig;
  rig.Play(Ramp(400));
  ASSERT_TRUE(rig.device.WaitFor([](const FakeWaveOut& d) { return d.QueuedBytes() == 4000; }));
  rig.device.PlayAll();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (rig.posted.Waiting() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(rig.posted.Waiting(), 1u) << "no end posted";
  rig.output.reset();
  rig.posted.Run();
  EXPECT_EQ(rig.reports.ends, 0);
}

}  // namespace
}  // namespace nadrasil
