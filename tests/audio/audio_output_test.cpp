// SPDX-License-Identifier: GPL-3.0-or-later
// The sound output without a sound server, and the bytes it feeds the server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

#include "audio/pulse_audio_output.h"
#include "audio/sample_stream.h"
#include "audio/stream_bytes.h"

namespace nadrasil {
namespace {

std::shared_ptr<const PcmClip> RampClip(std::size_t sampleCount) {
  auto clip = std::make_shared<PcmClip>();
  clip->samples.resize(sampleCount);
  for (std::size_t i = 0; i < sampleCount; ++i)
    clip->samples[i] = static_cast<std::int16_t>(i * 131 - 20000);
  return clip;
}

// Everything the bytes hold, offered in pieces of the sizes given and then of `rest`. Like a sink
// short of room, it takes one byte less than offered whenever it can, so samples get split.
std::vector<std::byte> TakeAll(StreamBytes& bytes, std::initializer_list<std::size_t> sizes,
                               std::size_t rest) {
  std::vector<std::byte> taken;
  auto take = [&](std::size_t size) {
    const auto chunk = bytes.Peek(size);
    const std::size_t count = chunk.size() > 1 ? chunk.size() - 1 : chunk.size();
    taken.insert(taken.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
    bytes.Take(count);
    return !chunk.empty();
  };
  for (const std::size_t size : sizes) take(size);
  while (take(rest)) {
  }
  return taken;
}

std::vector<std::int16_t> AsSamples(const std::vector<std::byte>& bytes) {
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST(StreamBytesTest, HandsOverEverySampleInOrderWhateverTheReadSizes) {
  const auto clip = RampClip(1001);
  StreamBytes bytes(OpenStream(clip, {}), 0);
  const std::vector<std::byte> taken = TakeAll(bytes, {1, 7, 640, 333, 4096}, 64);
  EXPECT_TRUE(bytes.Peek(64).empty());
  EXPECT_TRUE(bytes.AtEnd());
  ASSERT_EQ(taken.size(), 2002u);
  EXPECT_EQ(AsSamples(taken), clip->samples);
}

TEST(StreamBytesTest, FollowsTheClipWithTheSilenceAskedFor) {
  const auto clip = RampClip(1001);
  StreamBytes bytes(OpenStream(clip, {}), 125);  // 1000 samples at 8000 Hz
  const std::vector<std::byte> taken = TakeAll(bytes, {}, 777);

  ASSERT_EQ(taken.size(), 2u * (1001 + 1000));
  const std::vector<std::int16_t> samples = AsSamples(taken);
  EXPECT_TRUE(std::equal(clip->samples.begin(), clip->samples.end(), samples.begin()));
  EXPECT_EQ(std::count(samples.begin() + 1001, samples.end(), 0), 1000);
}

TEST(StreamBytesTest, SilenceLongerThanOnePieceComesInPieces) {
  StreamBytes bytes(OpenStream(RampClip(10), {}), 1000);  // 16,000 bytes of silence
  const std::vector<std::byte> taken = TakeAll(bytes, {}, 100000);
  ASSERT_EQ(taken.size(), 20u + 16000u);
  EXPECT_EQ(std::count(taken.begin() + 20, taken.end(), std::byte{0}), 16000);
}

TEST(StreamBytesTest, ARepeatedClipNeverEnds) {
  StreamBytes bytes(OpenStream(RampClip(100), {.repeat = true}), 200);
  // Far more than one clip and its pause (200 + 8000 bytes), offered in full every time.
  for (int piece = 0; piece < 100; ++piece) {
    const auto chunk = bytes.Peek(4096);
    ASSERT_EQ(chunk.size(), 4096u) << "piece " << piece;
    bytes.Take(chunk.size());
  }
  EXPECT_FALSE(bytes.AtEnd());
}

// Points the sound client at a socket where no server listens, before anything looks for one:
// the output must cope with a machine without sound, whatever the machine running the tests has.
class WithoutSoundServer : public ::testing::Environment {
 public:
  void SetUp() override { qputenv("PULSE_SERVER", "unix:/nonexistent/nadrasil-no-sound-server"); }
};
const auto* const withoutSoundServer = ::testing::AddGlobalTestEnvironment(new WithoutSoundServer);

class PulseAudioOutputWithoutServerTest : public ::testing::Test {
 protected:
  PulseAudioOutput output_;
};

TEST_F(PulseAudioOutputWithoutServerTest, ReportsFailureOnTheInterfaceThreadOncePerPlay) {
  int failures = 0;
  QThread* reportedOn = nullptr;
  output_.Play(RampClip(8000), {},
               [&] {
                 ++failures;
                 reportedOn = QThread::currentThread();
               },
               {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return failures > 0; }, 10000));
  QTest::qWait(200);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(reportedOn, QCoreApplication::instance()->thread());

  output_.Play(RampClip(8000), {}, [&] { ++failures; }, {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return failures > 1; }, 10000));
}

TEST_F(PulseAudioOutputWithoutServerTest, StoppedOrReplacedPlaysReportNothing) {
  int staleReports = 0;
  int currentReports = 0;
  output_.Play(RampClip(8000), {}, [&] { ++staleReports; }, {});
  output_.Stop();
  output_.Play(RampClip(8000), {}, [&] { ++staleReports; }, {});
  output_.Play(RampClip(8000), {}, [&] { ++currentReports; }, {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return currentReports > 0; }, 10000));
  QTest::qWait(200);
  EXPECT_EQ(staleReports, 0);
}

}  // namespace
}  // namespace nadrasil
