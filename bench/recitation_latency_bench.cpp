// SPDX-License-Identifier: GPL-3.0-or-later
// How soon the recitation starts after a double-click on the control, for the longest clip
// (chapter 2), through the real sound output:
//   - to the first samples handed to the sound server (the output writes them as soon as the
//     server has opened its stream), and
//   - to the first sound reaching the sound server, heard on the monitor of its default sink.
// "Fresh" is the first activation of a new control (decoding included); "Decoded" activates a
// control whose clip is already decoded. "SlowPlay" times instead the click on the menu's slow
// play entry, up to the first sound of the slowed clip, whose stretching starts only then. The
// floor, "Paplay", is the sound server's own player started on the same samples as a raw PCM
// file: exec to first sound. Each case reports min_ms and median_ms over its iterations besides
// Google Benchmark's mean. Needs a running sound server (tests/e2e/with_desktop.sh starts one);
// the widget side runs offscreen.
#include <benchmark/benchmark.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/pulse_audio_output.h"
#include "audio/sample_stream.h"
#include "chapter_window/recitation_control.h"
#include "content/content_store.h"
#include "learning/chapter_practice.h"
#include "qt_support/qt_images.h"

extern char** environ;

namespace nadrasil {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int Chapter = 2;
constexpr int Rate = 8000;
// A sample louder than this counts as sound; the decoded clips' silence is far below it.
constexpr int SoundThreshold = 64;
constexpr int MonitorBlock = 40;  // 5 ms

// Reads the default sink's monitor on a thread of its own and notes when sound first arrives.
class SinkMonitor {
 public:
  SinkMonitor() {
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, Rate, 1};
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = MonitorBlock * 2;
    int error = 0;
    stream_ =
        pa_simple_new(nullptr, "recitation latency bench", PA_STREAM_RECORD, "@DEFAULT_MONITOR@",
                      "monitor", &sampleFormat, nullptr, &attributes, &error);
    if (!stream_) return;
    reader_ = std::thread([this] { Read(); });
  }
  ~SinkMonitor() {
    stopping_ = true;
    if (reader_.joinable()) reader_.join();
    if (stream_) pa_simple_free(stream_);
  }

  bool Works() const { return stream_ != nullptr; }
  void Arm() {
    firstSound_ = Clock::time_point{};
    armed_ = true;
  }
  std::optional<Clock::time_point> FirstSound() const {
    if (armed_) return std::nullopt;
    return firstSound_.load();
  }
  // Time since the monitor last carried sound.
  Clock::duration Quiet() const { return Clock::now() - lastSound_.load(); }

 private:
  void Read() {
    std::int16_t block[MonitorBlock];
    int error = 0;
    while (!stopping_) {
      if (pa_simple_read(stream_, block, sizeof block, &error) < 0) return;
      const auto now = Clock::now();
      bool loud = false;
      for (const std::int16_t sample : block) loud |= std::abs(sample) > SoundThreshold;
      if (!loud) continue;
      lastSound_ = now;
      if (armed_) {
        firstSound_ = now;
        armed_ = false;
      }
    }
  }

  pa_simple* stream_ = nullptr;
  std::thread reader_;
  std::atomic<bool> stopping_ = false;
  std::atomic<bool> armed_ = false;
  std::atomic<Clock::time_point> firstSound_{};
  std::atomic<Clock::time_point> lastSound_{};
};

// The sound's own lead-in before its first audible sample, which no output can shorten.
Clock::duration LeadIn(const ContentStore& store, Playback how) {
  const auto stream =
      OpenStream(std::make_shared<const PcmClip>(DecodeClip(store.ClipOf(Chapter))), how);
  std::size_t first = 0;
  for (std::int16_t sample = 0;
       stream->Read({&sample, 1}) == 1 && std::abs(sample) <= SoundThreshold;)
    ++first;
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(double(first) / Rate));
}

// Waits until `done` holds, with the event loop running as the reader's does: an event posted by
// another thread (a clip decoded) is handled at once. QTest::qWaitFor sleeps 10 ms between its
// rounds of events, which held a decoded clip back from the output for up to that long.
template <typename Predicate>
bool WaitUntil(Predicate done, int timeout_ms) {
  if (done()) return true;
  QEventLoop loop;
  QTimer check;
  check.setTimerType(Qt::PreciseTimer);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(1);
  QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

// Google Benchmark reports means; a latency is read by its minimum and median.
class Latencies {
 public:
  void Add(Clock::duration latency) {
    milliseconds_.push_back(std::chrono::duration<double, std::milli>(latency).count());
  }
  void Report(benchmark::State& state) {
    if (milliseconds_.empty()) return;
    std::sort(milliseconds_.begin(), milliseconds_.end());
    const std::size_t n = milliseconds_.size();
    state.counters["min_ms"] = milliseconds_.front();
    state.counters["median_ms"] =
        n % 2 ? milliseconds_[n / 2] : (milliseconds_[n / 2 - 1] + milliseconds_[n / 2]) / 2;
  }

 private:
  std::vector<double> milliseconds_;
};

enum class Measure { SamplesHandedOver, SoundAtServer };
enum class Control { Fresh, Decoded };
enum class Gesture { DoubleClick, SlowPlayEntry };

const QString SlowPlayEntry = QString::fromUtf16(u"تشغيل بطيء");
constexpr Playback SlowPlay{.speed = 0.75};

struct Bench {
  ContentStore store;
  PulseAudioOutput output;
  SinkMonitor monitor;
  Clock::duration leadIn = LeadIn(store, {});
  Clock::duration slowLeadIn = LeadIn(store, SlowPlay);
  std::atomic<Clock::time_point> handedOver{};
  Bench() {
    output.WhenFirstSamplesQueued([this] { handedOver = Clock::now(); });
  }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void ToRecitation(benchmark::State& state, Gesture gesture, Measure measure, Control control) {
  Bench& bench = TheBench();
  if (!bench.monitor.Works()) {  // the monitor of the default sink
    state.SkipWithError("no sound server with a default sink");
    return;
  }
  QWidget window;
  window.resize(100, 60);
  std::unique_ptr<RecitationControl> recitation;
  std::unique_ptr<ChapterPractice> practice;
  const QPixmap face = QPixmap::fromImage(ToQImage(bench.store.SpeakerPictureImage()));
  auto newControl = [&] {
    recitation.reset();
    practice = std::make_unique<ChapterPractice>(
        bench.store.VersesOf(Chapter), [&] { return bench.store.ClipOf(Chapter); }, bench.output,
        nullptr);
    recitation = std::make_unique<RecitationControl>(*practice, face, &window);
    recitation->setGeometry(24, 24, 9, 9);
    recitation->show();
  };
  newControl();
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    state.SkipWithError("the window did not show");
    return;
  }
  // A first recitation wakes the sink and its monitor, which start seconds late from idle, and
  // leaves the control's clip decoded.
  bench.monitor.Arm();
  recitation->Activate();
  if (!WaitUntil([&] { return bench.monitor.FirstSound().has_value(); }, 10000)) {
    state.SkipWithError("nothing reached the sink's monitor");
    return;
  }

  Latencies latencies;
  for (auto _ : state) {
    if (control == Control::Fresh) newControl();
    recitation->StopPlaying();
    if (!WaitUntil([&] { return bench.monitor.Quiet() > std::chrono::milliseconds(300); }, 5000)) {
      state.SkipWithError("the sound did not stop");
      break;
    }
    bench.handedOver = Clock::time_point{};
    bench.monitor.Arm();

    const QPoint centre = recitation->mapTo(&window, recitation->rect().center());
    QMenu* menu = nullptr;
    QAction* entry = nullptr;
    if (gesture == Gesture::SlowPlayEntry) {
      QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, centre);
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      for (QAction* action : menu ? menu->actions() : QList<QAction*>{})
        if (action->text() == SlowPlayEntry) entry = action;
      if (!entry) {
        state.SkipWithError("no slow play entry in the menu");
        break;
      }
    }
    const auto clicked = Clock::now();
    if (gesture == Gesture::SlowPlayEntry) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    } else {
      QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    }
    const bool arrived = WaitUntil(
        [&] {
          return bench.handedOver.load() != Clock::time_point{} &&
                 (measure == Measure::SamplesHandedOver || bench.monitor.FirstSound());
        },
        5000);
    if (!arrived) {
      state.SkipWithError("the recitation did not start");
      break;
    }
    const auto leadIn = gesture == Gesture::SlowPlayEntry ? bench.slowLeadIn : bench.leadIn;
    const auto reached = measure == Measure::SamplesHandedOver
                             ? bench.handedOver.load()
                             : *bench.monitor.FirstSound() - leadIn;
    state.SetIterationTime(std::chrono::duration<double>(reached - clicked).count());
    latencies.Add(reached - clicked);
  }
  recitation->StopPlaying();
  latencies.Report(state);
}

// The floor: the sound server's own command-line player, started on the decoded clip.
void Paplay(benchmark::State& state) {
  Bench& bench = TheBench();
  if (!bench.monitor.Works()) {  // the monitor of the default sink
    state.SkipWithError("no sound server with a default sink");
    return;
  }
  char path[] = "/tmp/nadrasil-latency-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("cannot write the clip for paplay");
    return;
  }
  const PcmClip clip = DecodeClip(bench.store.ClipOf(Chapter));
  const auto bytes = ssize_t(clip.samples.size() * sizeof(std::int16_t));
  const bool written = write(fd, clip.samples.data(), std::size_t(bytes)) == bytes;
  close(fd);
  char program[] = "paplay";
  char raw[] = "--raw", format[] = "--format=s16le", rate[] = "--rate=8000",
       channels[] = "--channels=1";
  char* argv[] = {program, raw, format, rate, channels, path, nullptr};
  Latencies latencies;
  for (auto _ : state) {
    if (!written ||
        !WaitUntil([&] { return bench.monitor.Quiet() > std::chrono::milliseconds(300); }, 5000)) {
      state.SkipWithError("the sound did not stop");
      break;
    }
    bench.monitor.Arm();
    const auto started = Clock::now();
    pid_t player = 0;
    if (posix_spawnp(&player, program, nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start paplay");
      break;
    }
    const bool arrived = WaitUntil([&] { return bench.monitor.FirstSound().has_value(); }, 5000);
    kill(player, SIGTERM);
    waitpid(player, nullptr, 0);
    if (!arrived) {
      state.SkipWithError("paplay's sound did not arrive");
      break;
    }
    const auto reached = *bench.monitor.FirstSound() - bench.leadIn;
    state.SetIterationTime(std::chrono::duration<double>(reached - started).count());
    latencies.Add(reached - started);
  }
  std::remove(path);
  latencies.Report(state);
}

#define NADRASIL_LATENCY_BENCHMARK(name, gesture, measure, control)                           \
  BENCHMARK_CAPTURE(ToRecitation, name, Gesture::gesture, Measure::measure, Control::control) \
      ->UseManualTime()                                                                       \
      ->Unit(benchmark::kMillisecond)                                                         \
      ->Iterations(20)

NADRASIL_LATENCY_BENCHMARK(SamplesHandedOver_Fresh, DoubleClick, SamplesHandedOver, Fresh);
NADRASIL_LATENCY_BENCHMARK(SamplesHandedOver_Decoded, DoubleClick, SamplesHandedOver, Decoded);
NADRASIL_LATENCY_BENCHMARK(SoundAtServer_Fresh, DoubleClick, SoundAtServer, Fresh);
NADRASIL_LATENCY_BENCHMARK(SoundAtServer_Decoded, DoubleClick, SoundAtServer, Decoded);
NADRASIL_LATENCY_BENCHMARK(SlowPlay_SamplesHandedOver_Decoded, SlowPlayEntry, SamplesHandedOver,
                           Decoded);
NADRASIL_LATENCY_BENCHMARK(SlowPlay_SoundAtServer_Fresh, SlowPlayEntry, SoundAtServer, Fresh);
NADRASIL_LATENCY_BENCHMARK(SlowPlay_SoundAtServer_Decoded, SlowPlayEntry, SoundAtServer, Decoded);
BENCHMARK(Paplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace nadrasil

int main(int argc, char** argv) {
  // The control needs widgets but no screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
