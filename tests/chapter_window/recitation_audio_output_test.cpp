// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt sound output without a sound server, and the device it feeds the sink from.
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

#include "chapter_window/audio/clip_reader.h"
#include "chapter_window/audio/qt_audio_output.h"

namespace nadrasil {
namespace {

// Sample i is i*131-20000 reduced to 16 bits, so sample 0 is -20000 and sample 1 is -19869.
// Because 131 is odd, every sample in the clips used here is distinct, so any dropped, repeated or
// reordered sample changes the comparison.
std::shared_ptr<const PcmClip> RampClip(std::size_t sampleCount) {
  auto clip = std::make_shared<PcmClip>();
  clip->samples.resize(sampleCount);
  for (std::size_t i = 0; i < sampleCount; ++i)
    clip->samples[i] = static_cast<std::int16_t>(i * 131 - 20000);
  return clip;
}

// 1001 samples make 2002 bytes. The odd read sizes, starting with a single byte, split samples
// across reads. The callback must run exactly once however many reads there are, and a read past
// the end returns nothing.
TEST(ClipReaderTest, HandsOverEverySampleInOrderWhateverTheReadSizes) {
  const auto clip = RampClip(1001);
  int firstSamplesCalls = 0;
  ClipReader reader(clip, 0, [&] { ++firstSamplesCalls; });
  ASSERT_TRUE(reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
  EXPECT_EQ(reader.size(), 2002);

  QByteArray bytes;
  for (const qint64 chunk : {1, 7, 640, 333, 4096}) bytes += reader.read(chunk);
  EXPECT_TRUE(reader.atEnd());
  EXPECT_TRUE(reader.read(64).isEmpty());
  EXPECT_EQ(firstSamplesCalls, 1);

  ASSERT_EQ(bytes.size(), 2002);
  std::vector<std::int16_t> samples(1001);
  std::memcpy(samples.data(), bytes.constData(), 2002);
  EXPECT_EQ(samples, clip->samples);
}

// Reads of 777 bytes continue to 2 * (1001 + 1000) = 4002 bytes: the clip unchanged, then exactly
// 1000 zero samples.
TEST(ClipReaderTest, FollowsTheClipWithTheSilenceAskedFor) {
  const auto clip = RampClip(1001);
  ClipReader reader(clip, 125);  // 1000 samples at 8000 Hz
  ASSERT_TRUE(reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
  QByteArray bytes;
  while (!reader.atEnd()) bytes += reader.read(777);

  ASSERT_EQ(bytes.size(), 2 * (1001 + 1000));
  std::vector<std::int16_t> samples(2001);
  std::memcpy(samples.data(), bytes.constData(), bytes.size());
  EXPECT_TRUE(std::equal(clip->samples.begin(), clip->samples.end(), samples.begin()));
  EXPECT_EQ(std::count(samples.begin() + 1001, samples.end(), 0), 1000);
}

// After seek(0), the clip and its silence must read again byte for byte, the same as the first
// pass.
TEST(ClipReaderTest, SeekingBackToTheStartReadsTheClipAgain) {
  const auto clip = RampClip(10);
  ClipReader reader(clip, 10);
  ASSERT_TRUE(reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
  const QByteArray first = reader.readAll();
  ASSERT_TRUE(reader.seek(0));
  EXPECT_EQ(reader.readAll(), first);
}

// Points the sound client at a socket where no server listens, before anything looks for one:
// the output must cope with a machine without sound, whatever the machine running the tests has.
class WithoutSoundServer : public ::testing::Environment {
 public:
  // Sets the PulseAudio client's server address to a socket path that does not exist, so every
  // connection attempt fails. It runs once, before the first test.
  void SetUp() override { qputenv("PULSE_SERVER", "unix:/nonexistent/nadrasil-no-sound-server"); }
};
// A namespace-scope initializer registers the environment before the tests run, and gtest takes
// ownership of it.
const auto* const withoutSoundServer = ::testing::AddGlobalTestEnvironment(new WithoutSoundServer);

class QtAudioOutputWithoutServerTest : public ::testing::Test {
 protected:
  QtAudioOutput output_;
};

// Waits up to ten seconds for the failure, then 200 ms more to catch a second report of the same
// play. The report must arrive on the application's main thread. A second Play must report its own
// failure.
TEST_F(QtAudioOutputWithoutServerTest, ReportsFailureOnTheInterfaceThreadOncePerPlay) {
  int failures = 0;
  QThread* reportedOn = nullptr;
  output_.Play(RampClip(8000), [&] {
    ++failures;
    reportedOn = QThread::currentThread();
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return failures > 0; }, 10000));
  QTest::qWait(200);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(reportedOn, QCoreApplication::instance()->thread());

  output_.Play(RampClip(8000), [&] { ++failures; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return failures > 1; }, 10000));
}

// The first play is ended by Stop and the second is replaced by the third, so only the third
// callback may ever run.
TEST_F(QtAudioOutputWithoutServerTest, StoppedOrReplacedPlaysReportNothing) {
  int staleReports = 0;
  int currentReports = 0;
  output_.Play(RampClip(8000), [&] { ++staleReports; });
  output_.Stop();
  output_.Play(RampClip(8000), [&] { ++staleReports; });
  output_.Play(RampClip(8000), [&] { ++currentReports; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return currentReports > 0; }, 10000));
  QTest::qWait(200);
  EXPECT_EQ(staleReports, 0);
}

// The output is destroyed while a play is under way. Events still pending after that must not
// deliver a failure report.
TEST(QtAudioOutputLifetimeTest, EndsPromptlyWithAPlayStillUnderWay) {
  bool reported = false;
  {
    QtAudioOutput output;
    output.Play(RampClip(80000), [&] { reported = true; });
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(reported);
}

}  // namespace
}  // namespace nadrasil
