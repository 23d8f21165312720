// SPDX-License-Identifier: GPL-3.0-or-later
// Windows' microphone, everything but the device's own calls, against a stand-in for the device
// that hears what the test says when it says it.
#include "audio/wave_in_audio_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/counting_clip.h"
#include "tests/support/fake_wave_in.h"

namespace nadrasil {
namespace {

using testing::FakeWaveIn;

constexpr std::size_t BufferSamples = 160;  // 20 ms at 8000 Hz
constexpr std::size_t BufferCount = 25;

// The user-interface thread's queue: the input posts its reports here, the test runs them.
class Posted {
 public:
  WaveInAudioInput::Poster Poster() {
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
  // Runs what is posted until `condition` holds, up to `seconds`; whether it did.
  bool RunUntil(const std::function<bool()>& condition, int seconds = 5) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (Run(); !condition(); Run()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Waits, without running anything, until something is posted; whether it was within 5 s.
  bool WaitForPosts() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Waiting() == 0) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Runs what is posted for `ms`.
  void RunFor(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      Run();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Run();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

// What reached one Start's handlers, in order: each block, and whether the failure came (and
// after how many blocks).
struct Heard {
  std::vector<AudioInput::Block> blocks;
  int failures = 0;
  std::size_t blocksBeforeFailure = 0;

  std::vector<std::int16_t> Samples() const {
    std::vector<std::int16_t> samples;
    for (const auto& block : blocks)
      samples.insert(samples.end(), block.samples.begin(), block.samples.end());
    return samples;
  }
  std::size_t SampleCount() const {
    return std::accumulate(
        blocks.begin(), blocks.end(), std::size_t{0},
        [](std::size_t n, const auto& block) { return n + block.samples.size(); });
  }
};

// Everything but the device, a fake device, and the posted reports.
struct Rig {
  void Start(Heard& heard) {
    input->Start([&heard](const AudioInput::Block& block) { heard.blocks.push_back(block); },
                 [&heard] {
                   ++heard.failures;
                   heard.blocksBeforeFailure = heard.blocks.size();
                 });
  }
  bool WaitUntilListening() {
    return device.WaitFor([](const FakeWaveIn& d) { return d.Started(); });
  }

  Posted posted;  // first: it outlives the input's thread
  FakeWaveIn device;
  std::unique_ptr<WaveInAudioInput> input =
      std::make_unique<WaveInAudioInput>(posted.Poster(), device.Maker());
};

// The samples 1, 2, 3, ...: where each stands in the capture shows in it.
std::vector<std::int16_t> Counting(std::size_t count) {
  return testing::CountingRecitation(count)->samples;
}

// Three seconds heard in pieces that match no buffer: every sample reaches the handler once, in
// order, each block counted from where the one before ended; the device is opened for 16-bit mono
// at 8000 Hz, and its 25 buffers go round in the order they were first added.
TEST(WaveInAudioInputTest, HandsOnEverySampleInOrderAndAddsTheBuffersAgainInTurn) {
  Rig rig;
  Heard heard;
  rig.Start(heard);
  ASSERT_TRUE(rig.WaitUntilListening());
  EXPECT_EQ(rig.device.SampleRate(), 8000);
  EXPECT_EQ(rig.device.Channels(), 1);
  EXPECT_EQ(rig.device.BuffersHeld(), BufferCount);

  const auto spoken = Counting(24000);
  for (std::size_t at = 0; at < spoken.size(); at += 700) {
    const std::size_t piece = std::min<std::size_t>(700, spoken.size() - at);
    // Never more than the device holds room for: what the device drops is not the input's fault.
    ASSERT_TRUE(rig.device.WaitFor([](const FakeWaveIn& d) { return d.BuffersHeld() >= 10; }))
        << "buffers not given back to the device after " << at << " samples";
    ASSERT_EQ(rig.device.Hear(std::span(spoken).subspan(at, piece)), piece);
    rig.posted.Run();
  }
  ASSERT_TRUE(rig.posted.RunUntil([&] { return heard.SampleCount() == spoken.size(); }))
      << heard.SampleCount() << " samples handed on";
  EXPECT_EQ(heard.Samples(), spoken);
  std::uint64_t before = 0;
  for (const auto& block : heard.blocks) {
    EXPECT_EQ(block.capturedBefore, before);
    EXPECT_FALSE(block.samples.empty());
    before += block.samples.size();
  }
  EXPECT_EQ(heard.failures, 0);

  // 24000 samples fill 150 buffers; each was added again as it came back, so all 25 are held.
  std::vector<std::size_t> expectedAdds;
  for (std::size_t n = 0; n < BufferCount + 150; ++n) expectedAdds.push_back(n % BufferCount);
  EXPECT_EQ(rig.device.Adds(), expectedAdds);
  EXPECT_EQ(rig.device.BuffersHeld(), BufferCount);
}

// A block is a buffer's worth, handed on as soon as the device gives the buffer back, not held
// until more come.
TEST(WaveInAudioInputTest, HandsOnEachBufferAsSoonAsItIsFull) {
  Rig rig;
  Heard heard;
  rig.Start(heard);
  ASSERT_TRUE(rig.WaitUntilListening());
  const auto spoken = Counting(BufferSamples + 50);
  rig.device.Hear(spoken);
  ASSERT_TRUE(rig.posted.RunUntil([&] { return !heard.blocks.empty(); }));
  rig.posted.RunFor(150);
  ASSERT_EQ(heard.blocks.size(), 1u);
  EXPECT_EQ(heard.blocks[0].samples, Counting(BufferSamples));
}

// Stop gives every buffer back and closes the device at once, and nothing of the capture is
// reported afterwards: neither a block heard before the Stop and still on its way, nor a
// failure. A new Start opens the device afresh and counts from nothing.
TEST(WaveInAudioInputTest, StopReturnsEveryBufferClosesTheDeviceAndReportsNothingMore) {
  Rig rig;
  Heard heard;
  rig.Start(heard);
  ASSERT_TRUE(rig.WaitUntilListening());
  rig.device.Hear(Counting(BufferSamples * 3 + 17));  // the last buffer part full
  ASSERT_TRUE(rig.posted.RunUntil([&] { return heard.SampleCount() == BufferSamples * 3; }));
  rig.device.Hear(Counting(BufferSamples * 2));
  ASSERT_TRUE(rig.posted.WaitForPosts());
  const std::size_t blocksAtStop = heard.blocks.size();
  rig.input->Stop();

  ASSERT_TRUE(rig.device.WaitFor([](const FakeWaveIn& d) { return !d.IsOpen(); }))
      << "the device is still open, holding " << rig.device.BuffersHeld() << " buffers";
  EXPECT_EQ(rig.device.BuffersHeld(), 0u);
  EXPECT_EQ(rig.device.ClosesRefused(), 0);
  EXPECT_EQ(rig.device.BuffersPrepared(), 0u);
  rig.posted.RunFor(300);
  EXPECT_EQ(heard.blocks.size(), blocksAtStop);
  EXPECT_EQ(heard.failures, 0);

  Heard again;
  rig.Start(again);
  ASSERT_TRUE(
      rig.device.WaitFor([](const FakeWaveIn& d) { return d.Opens() == 2 && d.Started(); }));
  rig.device.Hear(Counting(BufferSamples));
  ASSERT_TRUE(rig.posted.RunUntil([&] { return !again.blocks.empty(); }));
  EXPECT_EQ(again.blocks[0].capturedBefore, 0u);
  EXPECT_EQ(again.blocks[0].samples, Counting(BufferSamples));
  EXPECT_EQ(heard.blocks.size(), blocksAtStop) << "the stopped capture heard the new one";
}

// A Start while a capture runs ends it: the device is closed and opened again, and the old
// handler hears nothing more.
TEST(WaveInAudioInputTest, StartingAgainEndsTheCaptureUnderWay) {
  Rig rig;
  Heard first;
  rig.Start(first);
  ASSERT_TRUE(rig.WaitUntilListening());
  rig.device.Hear(Counting(BufferSamples));
  ASSERT_TRUE(rig.posted.RunUntil([&] { return !first.blocks.empty(); }));
  Heard second;
  rig.Start(second);
  ASSERT_TRUE(
      rig.device.WaitFor([](const FakeWaveIn& d) { return d.Opens() == 2 && d.Started(); }));
  rig.device.Hear(Counting(BufferSamples * 2));
  ASSERT_TRUE(rig.posted.RunUntil([&] { return second.SampleCount() == BufferSamples * 2; }));
  EXPECT_EQ(first.blocks.size(), 1u);
  EXPECT_EQ(second.blocks[0].capturedBefore, 0u);
  EXPECT_EQ(first.failures + second.failures, 0);
  EXPECT_EQ(rig.device.ClosesRefused(), 0);
}

// However the device is lost, the capture reports it once, after every block heard before, and
// then nothing; the device is closed, every buffer given back.
struct LossCase {
  std::string name;
  bool present;                      // whether Open finds a device
  std::optional<int> addsUntilLost;  // buffers the device takes before it refuses them
  std::size_t buffersHeard;          // full buffers spoken into it
  std::size_t blocksSamples;         // samples handed on before the failure
  int reportedNoSoonerMs = 0;        // after the Start
};

void PrintTo(const LossCase& c, std::ostream* out) { *out << c.name; }

class WaveInLossTest : public ::testing::TestWithParam<LossCase> {};

TEST_P(WaveInLossTest, IsReportedOnceAfterWhatWasHeard) {
  const LossCase& c = GetParam();
  Rig rig;
  rig.device.SetPresent(c.present);
  rig.device.SetAddsUntilLost(c.addsUntilLost);
  Heard heard;
  const auto started = std::chrono::steady_clock::now();
  rig.Start(heard);
  if (c.buffersHeard > 0) {
    ASSERT_TRUE(rig.WaitUntilListening());
    // One buffer at a time, each taken back before the next is heard: the device refuses the
    // re-adding of the (addsUntilLost - 25 + 1)th.
    for (std::size_t n = 0; n < c.buffersHeard; ++n) {
      rig.device.Hear(Counting(BufferSamples));
      ASSERT_TRUE(rig.posted.RunUntil(
          [&] { return heard.SampleCount() == (n + 1) * BufferSamples || heard.failures > 0; }));
    }
  }
  ASSERT_TRUE(rig.posted.RunUntil([&] { return heard.failures > 0; }, 10)) << c.name;
  const auto reportedAfter = std::chrono::steady_clock::now() - started;
  rig.device.Hear(Counting(BufferSamples * 4));
  rig.posted.RunFor(300);
  EXPECT_EQ(heard.failures, 1);
  EXPECT_EQ(heard.blocksBeforeFailure, heard.blocks.size()) << "a block came after the failure";
  EXPECT_EQ(heard.SampleCount(), c.blocksSamples);
  EXPECT_FALSE(rig.device.IsOpen());
  EXPECT_EQ(rig.device.BuffersHeld(), 0u);
  EXPECT_EQ(rig.device.ClosesRefused(), 0);
  EXPECT_GE(reportedAfter, std::chrono::milliseconds(c.reportedNoSoonerMs));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaveInLossTest,
    ::testing::Values(LossCase{"NoDevice", false, std::nullopt, 0, 0},
                      LossCase{"RefusedAtOpening", true, 10, 0, 0},
                      LossCase{"RefusedMidway", true, 25 + 3, 5, 4 * BufferSamples},
                      // A working device gives a buffer back every 20 ms; two seconds without
                      // one is a lost device, not a slow one.
                      LossCase{"NothingGivenBack", true, std::nullopt, 2, 2 * BufferSamples, 2000}),
    [](const auto& info) { return info.param.name; });

// Ending the input while it captures closes the device and returns at once.
TEST(WaveInAudioInputTest, EndsPromptlyWhileCapturing) {
  Rig rig;
  Heard heard;
  rig.Start(heard);
  ASSERT_TRUE(rig.WaitUntilListening());
  rig.device.Hear(Counting(BufferSamples * 2));
  const auto before = std::chrono::steady_clock::now();
  rig.input.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
  EXPECT_FALSE(rig.device.IsOpen());
  EXPECT_EQ(rig.device.BuffersHeld(), 0u);
  rig.posted.Run();  // the handlers' reports, posted before the end, find no capture
  EXPECT_TRUE(heard.blocks.empty());
}

}  // namespace
}  // namespace nadrasil
