// SPDX-License-Identifier: GPL-3.0-or-later
// The microphone against a real sound server of the test's own, whose default source is a pipe
// the test speaks into: what the input hands on is what was spoken, sample for sample. Needs
// pulseaudio and pactl (pulseaudio-utils), and no desktop.
#include "audio/pulse_audio_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/own_sound_server.h"

namespace nadrasil {
namespace {

using testing::OwnSoundServer;
using testing::Pactl;

constexpr int Rate = AudioInput::SampleRate;
constexpr std::size_t PieceSamples = Rate / 50;  // spoken 20 ms at a time, as a microphone gives

// The sample spoken n-th: 1, 2, 3, ... 30000, 1, 2, ...; where a sample stands shows in it.
std::int16_t Spoken(std::uint64_t n) { return static_cast<std::int16_t>(n % 30000 + 1); }

// The test's microphone: the pipe a pipe source of the server reads, spoken into at the pace of a
// real microphone from a thread of its own, from the first sample of the pattern on.
class PipeMicrophone {
 public:
  explicit PipeMicrophone(const QString& path)
      : pipe_(::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK)) {}
  ~PipeMicrophone() {
    quiet_ = true;
    if (speaker_.joinable()) speaker_.join();
    if (pipe_ >= 0) ::close(pipe_);
  }
  PipeMicrophone(const PipeMicrophone&) = delete;
  PipeMicrophone& operator=(const PipeMicrophone&) = delete;

  bool Works() const { return pipe_ >= 0; }

  // Speaks `count` samples of the pattern, 20 ms at a time, from now on.
  void Speak(std::uint64_t count) {
    began_ = std::chrono::steady_clock::now();
    speaker_ = std::thread([this, count] {
      auto next = began_;
      std::vector<std::int16_t> piece(PieceSamples);
      for (std::uint64_t at = 0; at < count && !quiet_; at += PieceSamples) {
        for (std::size_t i = 0; i < PieceSamples; ++i) piece[i] = Spoken(at + i);
        // The pipe holds seconds of sound: nothing is lost unless the server stops reading.
        const auto bytes = static_cast<ssize_t>(PieceSamples * sizeof(std::int16_t));
        if (::write(pipe_, piece.data(), static_cast<std::size_t>(bytes)) != bytes) ++lost_;
        next += std::chrono::milliseconds(20);
        std::this_thread::sleep_until(next);
      }
    });
  }
  int PiecesLost() const { return lost_; }
  // When the n-th sample of the pattern went into the pipe.
  std::chrono::steady_clock::time_point SpokenAt(std::uint64_t n) const {
    return began_ + std::chrono::milliseconds(20) * static_cast<int>(n / PieceSamples);
  }

 private:
  int pipe_;
  std::chrono::steady_clock::time_point began_;
  std::atomic<bool> quiet_ = false;
  std::atomic<int> lost_ = 0;
  std::thread speaker_;
};

// A server whose default source is the test's microphone; beside it a speaker, whose monitor is
// another source the capture could be moved to.
class MicrophoneServer {
 public:
  MicrophoneServer() : server_({"module-null-sink sink_name=spk"}) {
    if (!server_.Ready()) return;
    pipe_ = server_.Folder() + "/mic";
    const auto module = Pactl({"load-module", "module-pipe-source", "source_name=mic",
                               "file=" + pipe_, "format=s16le", "rate=8000", "channels=1"});
    if (!module || !Pactl({"set-default-source", "mic"})) return;
    module_ = QString::fromUtf8(module->trimmed());
    ready_ = true;
  }

  bool Ready() const { return ready_; }
  OwnSoundServer& Server() { return server_; }
  QString Pipe() const { return pipe_; }
  bool UnplugMicrophone() { return Pactl({"unload-module", module_}).has_value(); }

 private:
  OwnSoundServer server_;
  QString pipe_;
  QString module_;
  bool ready_ = false;
};

// How many recording streams the server has.
int RecordStreams() {
  const auto listed = Pactl({"list", "short", "source-outputs"});
  return listed ? static_cast<int>(listed->count('\n')) : -1;
}

// What one Start's handlers were given, in order, and when on `clock`.
struct Heard {
  std::vector<AudioInput::Block> blocks;
  std::vector<std::chrono::steady_clock::time_point> arrivals;  // of each block
  qint64 firstBlockAt = -1;
  int failures = 0;
  std::size_t blocksBeforeFailure = 0;
  bool onInterfaceThread = true;

  std::vector<std::int16_t> Samples() const {
    std::vector<std::int16_t> samples;
    for (const auto& block : blocks)
      samples.insert(samples.end(), block.samples.begin(), block.samples.end());
    return samples;
  }
};

void Start(AudioInput& input, Heard& heard, const QElapsedTimer& clock) {
  const auto here = [&heard] {
    heard.onInterfaceThread = heard.onInterfaceThread &&
                              QThread::currentThread() == QCoreApplication::instance()->thread();
  };
  input.Start(
      [&heard, &clock, here](const AudioInput::Block& block) {
        here();
        if (heard.blocks.empty()) heard.firstBlockAt = clock.elapsed();
        heard.blocks.push_back(block);
        heard.arrivals.push_back(std::chrono::steady_clock::now());
      },
      [&heard, here] {
        here();
        ++heard.failures;
        heard.blocksBeforeFailure = heard.blocks.size();
      });
}

// Where the samples heard break from the pattern spoken, counting on from the first of them: the
// index of the first that does not follow, or the count if all do.
std::size_t FollowTheSpokenFor(const std::vector<std::int16_t>& samples) {
  if (samples.empty()) return 0;
  const std::uint64_t start = static_cast<std::uint64_t>(samples[0] - 1);
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (samples[i] != Spoken(start + i)) return i;
  return samples.size();
}

class PulseAudioInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::CanStartOwnSoundServer()) GTEST_SKIP() << "pulseaudio or pactl is missing";
    server_ = std::make_unique<MicrophoneServer>();
    ASSERT_TRUE(server_->Ready()) << "the test's own sound server or its microphone did not start";
    microphone_ = std::make_unique<PipeMicrophone>(server_->Pipe());
    ASSERT_TRUE(microphone_->Works()) << "cannot speak into " << server_->Pipe().toStdString();
    input_ = std::make_unique<PulseAudioInput>();  // its first Start connects to the server above
    clock_.start();
  }

  // Ended in the reverse order: the input, the microphone, the server.
  std::unique_ptr<MicrophoneServer> server_;
  std::unique_ptr<PipeMicrophone> microphone_;
  std::unique_ptr<PulseAudioInput> input_;
  QElapsedTimer clock_;
};

// Three seconds spoken, the capture started while they are: every sample from the first heard
// on comes, in order and unchanged, to the very last, each block counted on from the one before.
TEST_F(PulseAudioInputTest, HandsOnWhatTheSourceHearsSampleForSample) {
  constexpr std::uint64_t Count = 3 * Rate;
  microphone_->Speak(Count);
  QTest::qWait(200);
  Heard heard;
  const qint64 startedAt = clock_.elapsed();
  Start(*input_, heard, clock_);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !heard.blocks.empty() && heard.blocks.back().samples.back() == Spoken(Count - 1);
      },
      10000))
      << heard.blocks.size() << " blocks heard";
  QTest::qWait(200);

  const std::vector<std::int16_t> samples = heard.Samples();
  EXPECT_EQ(FollowTheSpokenFor(samples), samples.size());
  EXPECT_EQ(samples.back(), Spoken(Count - 1));
  EXPECT_GE(samples.size(), Count / 2) << "began late";
  std::uint64_t before = 0;
  std::vector<std::size_t> sizes;
  for (const auto& block : heard.blocks) {
    EXPECT_EQ(block.capturedBefore, before);
    EXPECT_FALSE(block.samples.empty());
    before += block.samples.size();
    sizes.push_back(block.samples.size());
  }
  EXPECT_EQ(heard.failures, 0);
  EXPECT_TRUE(heard.onInterfaceThread);
  EXPECT_EQ(microphone_->PiecesLost(), 0);
  std::sort(sizes.begin(), sizes.end());
  // How long after it went into the pipe each block's last sample was handed on, once what the
  // pipe held before the Start has been taken.
  std::vector<double> delays;
  const auto caughtUp = heard.arrivals.front() + std::chrono::milliseconds(100);
  for (std::size_t i = 0; i < heard.blocks.size(); ++i) {
    if (heard.arrivals[i] < caughtUp) continue;
    const auto last = static_cast<std::uint64_t>(heard.blocks[i].samples.back() - 1);
    delays.push_back(
        std::chrono::duration<double, std::milli>(heard.arrivals[i] - microphone_->SpokenAt(last))
            .count());
  }
  std::sort(delays.begin(), delays.end());
  ASSERT_FALSE(delays.empty());
  std::printf(
      "first block %lld ms after Start (connecting first); from sample %d on; %zu blocks of "
      "%zu, %zu, %zu samples (least, median, most); a sample handed on %.0f ms (median), "
      "%.0f ms (most) after it was spoken\n",
      static_cast<long long>(heard.firstBlockAt - startedAt), samples.front(), sizes.size(),
      sizes.front(), sizes[sizes.size() / 2], sizes.back(), delays[delays.size() / 2],
      delays.back());
}

// Stop closes the server's record stream at once and nothing is handed on afterwards, though
// the source goes on; the next Start records afresh, counting from nothing.
TEST_F(PulseAudioInputTest, StopClosesTheRecordStreamAndReportsNothingMore) {
  microphone_->Speak(10 * Rate);
  Heard first;
  Start(*input_, first, clock_);
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.blocks.size() >= 5; }, 5000));
  ASSERT_EQ(RecordStreams(), 1);
  input_->Stop();
  const std::size_t blocksAtStop = first.blocks.size();
  QElapsedTimer closing;
  closing.start();
  ASSERT_TRUE(QTest::qWaitFor([] { return RecordStreams() == 0; }, 2000))
      << "the record stream is still open";
  const qint64 closedAfter = closing.elapsed();
  QTest::qWait(300);
  EXPECT_EQ(first.blocks.size(), blocksAtStop);
  EXPECT_EQ(first.failures, 0);

  Heard second;
  const qint64 startedAt = clock_.elapsed();
  Start(*input_, second, clock_);
  ASSERT_TRUE(QTest::qWaitFor([&] { return second.blocks.size() >= 5; }, 5000));
  EXPECT_EQ(second.blocks.front().capturedBefore, 0u);
  const std::vector<std::int16_t> samples = second.Samples();
  EXPECT_EQ(FollowTheSpokenFor(samples), samples.size());
  std::printf(
      "record stream gone %lld ms after Stop; first block %lld ms after a Start on a "
      "live connection\n",
      static_cast<long long>(closedAfter), static_cast<long long>(second.firstBlockAt - startedAt));
  input_->Stop();
  EXPECT_EQ(first.blocks.size(), blocksAtStop);
}

// Losing the server or the source mid-way is reported once, after every block heard before it,
// and then nothing comes; a microphone unplugged is not replaced by the speaker's monitor.
struct LossCase {
  std::string name;
  void (*lose)(MicrophoneServer& server);
};

void PrintTo(const LossCase& c, std::ostream* out) { *out << c.name; }

class PulseAudioInputLossTest : public PulseAudioInputTest,
                                public ::testing::WithParamInterface<LossCase> {};

TEST_P(PulseAudioInputLossTest, IsReportedOnceAfterWhatWasHeard) {
  microphone_->Speak(10 * Rate);
  Heard heard;
  Start(*input_, heard, clock_);
  ASSERT_TRUE(QTest::qWaitFor([&] { return heard.blocks.size() >= 5; }, 5000));
  GetParam().lose(*server_);
  ASSERT_TRUE(QTest::qWaitFor([&] { return heard.failures > 0; }, 5000)) << "no failure";
  QTest::qWait(1500);
  EXPECT_EQ(heard.failures, 1);
  EXPECT_EQ(heard.blocksBeforeFailure, heard.blocks.size()) << "a block came after the failure";
  EXPECT_TRUE(heard.onInterfaceThread);
  const std::vector<std::int16_t> samples = heard.Samples();
  EXPECT_EQ(FollowTheSpokenFor(samples), samples.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, PulseAudioInputLossTest,
                         ::testing::Values(LossCase{"MicrophoneUnplugged",
                                                    [](MicrophoneServer& server) {
                                                      ASSERT_TRUE(server.UnplugMicrophone());
                                                    }},
                                           LossCase{"ServerGone",
                                                    [](MicrophoneServer& server) {
                                                      server.Server().TakeAway();
                                                    }}),
                         [](const auto& info) { return info.param.name; });

// With no server, or a server with no source at all, the Start fails: once, with no block.
TEST(PulseAudioInputWithoutASourceTest, FailsOnceWithNoServerOrNoSource) {
  if (!testing::CanStartOwnSoundServer()) GTEST_SKIP() << "pulseaudio or pactl is missing";
  for (const bool serverThere : {false, true}) {
    OwnSoundServer server(QStringList{});  // no sink, no source
    ASSERT_TRUE(server.Ready()) << "the test's own sound server did not start";
    if (!serverThere) server.TakeAway();
    PulseAudioInput input;
    QElapsedTimer clock;
    clock.start();
    Heard heard;
    Start(input, heard, clock);
    const std::string name = serverThere ? "no source" : "no server";
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.failures > 0; }, 5000)) << name;
    QTest::qWait(1000);
    EXPECT_EQ(heard.failures, 1) << name;
    EXPECT_TRUE(heard.blocks.empty()) << name;
    // A Stop after the failure, and the next Start, fail no differently.
    input.Stop();
    Heard again;
    Start(input, again, clock);
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.failures > 0; }, 5000)) << name;
    QTest::qWait(500);
    EXPECT_EQ(again.failures, 1) << name;
    EXPECT_EQ(heard.failures, 1) << name;
  }
}

// On a machine without a microphone the default source is the speaker's monitor: it is refused as
// no microphone, before anything it hears is handed on, and no recording of it is left open.
TEST(PulseAudioInputWithoutASourceTest, RefusesTheMonitorOfASpeaker) {
  if (!testing::CanStartOwnSoundServer()) GTEST_SKIP() << "pulseaudio or pactl is missing";
  OwnSoundServer server({"module-null-sink sink_name=spk"});
  ASSERT_TRUE(server.Ready()) << "the test's own sound server did not start";
  ASSERT_TRUE(Pactl({"set-default-source", "spk.monitor"}));
  PulseAudioInput input;
  QElapsedTimer clock;
  clock.start();
  Heard heard;
  Start(input, heard, clock);
  EXPECT_TRUE(QTest::qWaitFor([&] { return heard.failures > 0; }, 5000));
  QTest::qWait(500);
  EXPECT_EQ(heard.failures, 1);
  EXPECT_TRUE(heard.blocks.empty());
  EXPECT_EQ(RecordStreams(), 0);
  input.Stop();
}

}  // namespace
}  // namespace nadrasil
