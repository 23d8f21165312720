// SPDX-License-Identifier: GPL-3.0-or-later
// The sound output against a real sound server: what reaches the default sink, heard on its
// monitor. Runs on the desktop of tests/e2e/with_desktop.sh, whose server has a null sink, and
// needs parec (pulseaudio-utils).
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "audio/pulse_audio_output.h"
#include "tests/support/own_sound_server.h"

namespace nadrasil {
namespace {

using testing::OwnSoundServer;
using testing::Pactl;

constexpr int Rate = 8000;
constexpr int Loud = 4000;  // the tone's peaks are 16000; resampling blurs only its edges

// A tone that stays loud up to its very last sample, so that losing any of its end shows.
std::shared_ptr<const PcmClip> Tone(double seconds, double hertz) {
  auto clip = std::make_shared<PcmClip>();
  clip->samples.resize(static_cast<std::size_t>(seconds * Rate));
  for (std::size_t i = 0; i < clip->samples.size(); ++i)
    clip->samples[i] = static_cast<std::int16_t>(
        16000 * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / Rate));
  return clip;
}

// Records the default sink's monitor with parec, as low in latency as it allows, until
// finished: with the monitor's default latency the samples come seconds late. The monitor of an
// idle sink delivers nothing and then starts late, losing the head of whatever plays, so an
// endless silence is played beside the clips to keep the sink running.
class MonitorRecording {
 public:
  MonitorRecording() {
    silence_.start("pacat", {"--playback", "--format=s16le", "--rate=8000", "--channels=1",
                             "--latency-msec=10", "/dev/zero"});
    silence_.waitForStarted();
    parec_.start("parec", {"--device=@DEFAULT_MONITOR@", "--format=s16le", "--rate=8000",
                           "--channels=1", "--latency-msec=10", "--raw"});
    parec_.waitForStarted();
    // The monitor starts delivering seconds after the first stream appears; wait for it.
    while (Works() && recorded_.size() < Rate / 10 * 2 && parec_.waitForReadyRead(10000))
      recorded_ += parec_.readAllStandardOutput();
    live_ = recorded_.size() >= Rate / 10 * 2;
    recorded_.clear();
    parec_.readAllStandardOutput();
  }
  ~MonitorRecording() { Finish(); }

  bool Works() const {
    return parec_.state() == QProcess::Running && silence_.state() == QProcess::Running;
  }
  bool Live() const { return live_; }

  // Takes what has arrived so far, noting on `clock` when the latest loud sample came. Call it
  // every few milliseconds.
  void Gather(const QElapsedTimer& clock) {
    recorded_ += parec_.readAllStandardOutput();
    for (; scanned_ + 2 <= recorded_.size(); scanned_ += 2) {
      std::int16_t sample = 0;
      std::memcpy(&sample, recorded_.constData() + scanned_, 2);
      if (std::abs(sample) >= Loud) lastLoudAt_ = clock.elapsed();
    }
  }
  // When Gather last found a loud sample; -1 if never.
  qint64 LastLoudAt() const { return lastLoudAt_; }

  // Stops with SIGINT, which lets parec hand over what it holds (SIGTERM loses it).
  std::vector<std::int16_t> Finish() {
    if (parec_.state() == QProcess::Running) {
      ::kill(static_cast<pid_t>(parec_.processId()), SIGINT);
      parec_.waitForFinished(5000);
    }
    silence_.kill();
    silence_.waitForFinished(5000);
    recorded_ += parec_.readAllStandardOutput();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(recorded_.size()) / 2);
    std::memcpy(samples.data(), recorded_.constData(), samples.size() * 2);
    return samples;
  }

 private:
  QProcess silence_;
  QProcess parec_;
  QByteArray recorded_;
  qsizetype scanned_ = 0;
  qint64 lastLoudAt_ = -1;
  bool live_ = false;
};

// From the first loud sample to the last, in seconds.
double LoudSpan(const std::vector<std::int16_t>& samples) {
  std::ptrdiff_t first = -1;
  std::ptrdiff_t last = -1;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) < Loud) continue;
    if (first < 0) first = static_cast<std::ptrdiff_t>(i);
    last = static_cast<std::ptrdiff_t>(i);
  }
  return first < 0 ? 0.0 : static_cast<double>(last - first + 1) / Rate;
}

class PulseAudioOutputOnSoundServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no desktop with a sound server";
  }

  PulseAudioOutput output_;
};

TEST_F(PulseAudioOutputOnSoundServerTest, EveryClipSampleReachesTheSinkUpToTheLast) {
  for (const double seconds : {0.3, 1.5}) {
    MonitorRecording recording;
    ASSERT_TRUE(recording.Live()) << "no sound from the default sink's monitor";
    bool failed = false;
    output_.Play(
        Tone(seconds, 440), {}, [&] { failed = true; }, [] {});
    QTest::qWait(static_cast<int>(seconds * 1000) + 1000);
    EXPECT_FALSE(failed);
    // The server's resampling blurs either end by a few samples.
    EXPECT_NEAR(LoudSpan(recording.Finish()), seconds, 0.005) << "a clip of " << seconds << " s";
  }
}

TEST_F(PulseAudioOutputOnSoundServerTest, PlayingAgainDropsTheOldClipAndPlaysAllOfTheNew) {
  MonitorRecording recording;
  ASSERT_TRUE(recording.Live()) << "no sound from the default sink's monitor";
  output_.Play(
      Tone(30, 440), {}, [] {}, [] {});
  QTest::qWait(800);
  output_.Play(
      Tone(0.5, 440), {}, [] {}, [] {});
  QTest::qWait(1500);
  const double span = LoudSpan(recording.Finish());
  // About 0.8 s of the first clip, then all of the second, and nothing more of the first.
  EXPECT_GT(span, 1.1);
  EXPECT_LT(span, 1.6);
}

// The end of a clip is reported once it has been heard: not before its length has passed since the
// Play, nor before its last sample came out of the sink's monitor (which has it as the sink takes
// it, so no later than the speaker plays it); once, on the interface thread, and soon after.
TEST_F(PulseAudioOutputOnSoundServerTest, ReportsTheEndOnceTheLastSampleHasBeenHeard) {
  for (const double seconds : {0.3, 1.5}) {
    MonitorRecording recording;
    ASSERT_TRUE(recording.Live()) << "no sound from the default sink's monitor";
    QElapsedTimer clock;
    int ends = 0;
    qint64 endAt = -1;
    bool failed = false;
    bool onInterfaceThread = false;
    clock.start();
    output_.Play(
        Tone(seconds, 440), {}, [&] { failed = true; },
        [&] {
          ++ends;
          endAt = clock.elapsed();
          onInterfaceThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    while (clock.elapsed() < seconds * 1000 + 3000) {
      QTest::qWait(2);
      recording.Gather(clock);
    }
    std::printf(
        "a clip of %.1f s: last sample at the monitor after %lld ms, end reported after "
        "%lld ms\n",
        seconds, static_cast<long long>(recording.LastLoudAt()), static_cast<long long>(endAt));
    EXPECT_FALSE(failed);
    ASSERT_EQ(ends, 1) << "a clip of " << seconds << " s";
    EXPECT_TRUE(onInterfaceThread);
    EXPECT_GE(endAt, static_cast<qint64>(seconds * 1000)) << "a clip of " << seconds << " s";
    EXPECT_GE(endAt, recording.LastLoudAt()) << "a clip of " << seconds << " s";
    EXPECT_LT(endAt, static_cast<qint64>(seconds * 1000) + 1500) << "a clip of " << seconds << " s";
    EXPECT_EQ(output_.PlayedPosition(), std::nullopt);
  }
}

// One failure report per Play, also where the output hears of the loss twice (the only speaker
// goes, ending the stream, then the server goes away), and then no end; a clip heard to its end
// before the server went has its end reported and no failure. An idle null sink plays out its last
// samples late (about 2.5 s for a short clip).
TEST(PulseAudioOutputLosingItsServerTest, ReportsACutClipOnceAndAWholeOneNever) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no desktop with a sound server";
  struct Case {
    const char* name;
    double clipSeconds;
    bool speakerUnpluggedFirst;
    int lostAfterMs;
    int reports;
    int ends;
  };
  for (const Case& c : {Case{"server lost mid-clip", 5.0, false, 1000, 1, 0},
                        Case{"speaker unplugged, then server lost", 5.0, true, 1000, 1, 0},
                        Case{"heard whole, then server lost", 0.3, false, 5000, 0, 1}}) {
    OwnSoundServer server;
    ASSERT_TRUE(server.Ready()) << "the test's own sound server did not start";
    PulseAudioOutput output;
    int reports = 0;
    int ends = 0;
    output.Play(
        Tone(c.clipSeconds, 440), {}, [&] { ++reports; }, [&] { ++ends; });
    QTest::qWait(c.lostAfterMs);
    EXPECT_EQ(reports, 0) << c.name << ": reported while the server was there";
    if (c.speakerUnpluggedFirst) {
      Pactl({"unload-module", "module-null-sink"});  // its streams end with it
      ASSERT_TRUE(QTest::qWaitFor([&] { return reports > 0; }, 5000)) << c.name;
    }
    server.TakeAway();
    QTest::qWait(1500);
    EXPECT_EQ(reports, c.reports) << c.name;
    EXPECT_EQ(ends, c.ends) << c.name;
  }
}

// No end is reported for a clip stopped or replaced, even one stopped after the server has taken
// all of it while the speaker still plays it, nor for a repeated clip. On a server of its own:
// what it leaves the shared sink set to would upset the next test's clock.
TEST(PulseAudioOutputEndTest, ReportsNoEndAfterStopOrTheNextPlayNorForARepeat) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no desktop with a sound server";
  OwnSoundServer server;
  ASSERT_TRUE(server.Ready()) << "the test's own sound server did not start";
  PulseAudioOutput output;
  int stale = 0;
  int ends = 0;
  const auto staleEnd = [&] { ++stale; };
  const auto noFailure = [] {};
  output.Play(Tone(0.3, 440), {}, noFailure, staleEnd);
  QTest::qWait(150);
  output.Stop();
  QTest::qWait(3000);  // long enough for its end to come, had it gone on (see above)
  output.Play(Tone(0.3, 440), {}, noFailure, staleEnd);
  QTest::qWait(150);
  output.Play(Tone(0.3, 440), {}, noFailure, [&] { ++ends; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, 5000)) << "the last clip had no end";
  output.Play(Tone(0.2, 440), {.repeat = true}, noFailure, staleEnd);
  QTest::qWait(2000);
  output.Stop();
  QTest::qWait(1000);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(stale, 0);
}

// Destroying the output while a clip plays returns at once and leaves nothing of ours on the
// server. A watchdog ends the test with a message if the destructor hangs, instead of leaving
// the hang to the test runner's timeout.
TEST(PulseAudioOutputLifetimeTest, EndsPromptlyWithAPlayStillUnderWay) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no desktop with a sound server";
  OwnSoundServer server;
  ASSERT_TRUE(server.Ready()) << "the test's own sound server did not start";
  const auto ourStreams = [] {
    return Pactl({"list", "short", "sink-inputs"}).value_or("").count('\n');
  };
  auto output = std::make_unique<PulseAudioOutput>();
  bool reported = false;
  output->Play(
      Tone(10, 440), {}, [&] { reported = true; }, [&] { reported = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return ourStreams() == 1; }, 5000)) << "never played";

  std::mutex mutex;
  std::condition_variable ended;
  bool destroyed = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!ended.wait_for(lock, std::chrono::seconds(5), [&] { return destroyed; })) {
      std::fputs("the output was not destroyed within 5 s of a play under way\n", stderr);
      std::abort();
    }
  });
  output.reset();
  {
    const std::lock_guard lock(mutex);
    destroyed = true;
  }
  ended.notify_one();
  watchdog.join();

  EXPECT_TRUE(QTest::qWaitFor([&] { return ourStreams() == 0; }, 2000)) << "stream left behind";
  QTest::qWait(300);
  EXPECT_FALSE(reported) << "a play ended by its owner was reported";
}

// The position follows the speaker, not the writing: the server is handed a second at once, but
// what is heard advances with the clock from nothing, slowed clips at their own rate, and is
// nothing before a play, during a repeat's pause, after a clip's end and after Stop.
TEST_F(PulseAudioOutputOnSoundServerTest, PlayedPositionIsWhatTheSpeakerPlaysNow) {
  EXPECT_EQ(output_.PlayedPosition(), std::nullopt);
  // Heard positions per second of wall time, while the clip plays.
  const auto rate = [&](Playback how) {
    output_.Play(
        Tone(3, 440), how, [] {}, [] {});
    QElapsedTimer clock;
    clock.start();
    std::optional<std::size_t> first;
    qint64 firstAt = 0;
    while (!first && clock.elapsed() < 2000) {
      QTest::qWait(5);
      first = output_.PlayedPosition();
      firstAt = clock.elapsed();
    }
    EXPECT_TRUE(first.has_value());
    // Never ahead of the time since the play: a written position would be 8000 samples ahead.
    EXPECT_LE(double(first.value_or(0)), (firstAt + 10) * Rate * how.speed / 1000.0);
    QTest::qWait(600);
    const auto later = output_.PlayedPosition();
    const qint64 laterAt = clock.elapsed();
    EXPECT_TRUE(later.has_value());
    return double(later.value_or(0) - first.value_or(0)) / double(laterAt - firstAt) * 1000;
  };
  EXPECT_NEAR(rate({}), Rate, Rate * 0.08);
  EXPECT_NEAR(rate({.speed = 0.75}), Rate * 0.75, Rate * 0.08);
  output_.Stop();
  EXPECT_EQ(output_.PlayedPosition(), std::nullopt);

  // A clip of 0.3 s: heard, then nothing once it has ended.
  output_.Play(
      Tone(0.3, 440), {}, [] {}, [] {});
  std::optional<std::size_t> last;
  QElapsedTimer clock;
  clock.start();
  for (auto now = output_.PlayedPosition(); clock.elapsed() < 2000;
       now = output_.PlayedPosition()) {
    if (!now && last) break;
    if (now) last = now;
    QTest::qWait(5);
  }
  EXPECT_GT(last.value_or(0), 2000u) << "the clip's end was not heard";
  EXPECT_LT(clock.elapsed(), 1000) << "the clip still heard long after its end";
  EXPECT_EQ(output_.PlayedPosition(), std::nullopt);

  // Repeated: a pause of 0.5 s follows each 0.3 s pass; sample every 10 ms for 1.6 s.
  output_.Play(
      Tone(0.3, 440), {.repeat = true}, [] {}, [] {});
  int heard = 0;
  int silent = 0;
  for (int i = 0; i < 160; ++i) {
    QTest::qWait(10);
    (output_.PlayedPosition() ? heard : silent)++;
  }
  output_.Stop();
  EXPECT_GT(silent, 60);  // about 5/8 of the time
  EXPECT_GT(heard, 40);
}

}  // namespace
}  // namespace nadrasil
