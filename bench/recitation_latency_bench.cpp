// SPDX-License-Identifier: GPL-3.0-or-later
// How soon the recitation starts after a double-click on the control, for the longest clip
// (chapter 2), through the real sound output:
//   - to the first samples written to the sound output (the sink worker pushes them into Qt's
//     sink as soon as it has opened it), and
//   - to the first sound reaching the sound server, heard on the monitor of its default sink.
// "Fresh" is the first activation of a new control (decoding included); "Decoded" activates a
// control whose clip is already decoded. Needs a running sound server (tests/e2e/with_desktop.sh
// starts one); the widget side runs offscreen.
#include <benchmark/benchmark.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <QApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "audio/qt_audio_output.h"
#include "chapter_window/recitation_control.h"
#include "content/content_store.h"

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

// The clip's own lead-in before its first audible sample, which no output can shorten.
Clock::duration LeadIn(const ContentStore& store) {
  const PcmClip clip = DecodeClip(store.ClipOf(Chapter));
  std::size_t first = 0;
  while (first < clip.samples.size() && std::abs(clip.samples[first]) <= SoundThreshold) ++first;
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(double(first) / Rate));
}

enum class Measure { SamplesHandedOver, SoundAtServer };
enum class Control { Fresh, Decoded };

struct Bench {
  ContentStore store;
  QtAudioOutput output;
  SinkMonitor monitor;
  Clock::duration leadIn = LeadIn(store);
  std::atomic<Clock::time_point> handedOver{};
  Bench() {
    QObject::connect(
        &output, &QtAudioOutput::firstSamplesQueuedForLatencyProbe, &output, [this] { handedOver = Clock::now(); },
        Qt::DirectConnection);
  }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void DoubleClickToRecitation(benchmark::State& state, Measure measure, Control control) {
  Bench& bench = TheBench();
  if (QMediaDevices::defaultAudioOutput().isNull() || !bench.monitor.Works()) {
    state.SkipWithError("no sound server with a default sink");
    return;
  }
  QWidget window;
  window.resize(100, 60);
  std::unique_ptr<RecitationControl> recitation;
  auto newControl = [&] {
    recitation = std::make_unique<RecitationControl>(Chapter, bench.store, bench.output, &window);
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
  if (!QTest::qWaitFor([&] { return bench.monitor.FirstSound().has_value(); }, 10000)) {
    state.SkipWithError("nothing reached the sink's monitor");
    return;
  }

  for (auto _ : state) {
    if (control == Control::Fresh) newControl();
    recitation->StopPlaying();
    if (!QTest::qWaitFor([&] { return bench.monitor.Quiet() > std::chrono::milliseconds(300); },
                         5000)) {
      state.SkipWithError("the sound did not stop");
      break;
    }
    bench.handedOver = Clock::time_point{};
    bench.monitor.Arm();

    const QPoint centre = recitation->mapTo(&window, recitation->rect().center());
    const auto clicked = Clock::now();
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    const bool arrived = QTest::qWaitFor(
        [&] {
          return bench.handedOver.load() != Clock::time_point{} &&
                 (measure == Measure::SamplesHandedOver || bench.monitor.FirstSound());
        },
        5000);
    if (!arrived) {
      state.SkipWithError("the recitation did not start");
      break;
    }
    const auto reached = measure == Measure::SamplesHandedOver
                             ? bench.handedOver.load()
                             : *bench.monitor.FirstSound() - bench.leadIn;
    state.SetIterationTime(std::chrono::duration<double>(reached - clicked).count());
  }
  recitation->StopPlaying();
}

BENCHMARK_CAPTURE(DoubleClickToRecitation, SamplesHandedOver_Fresh, Measure::SamplesHandedOver,
                  Control::Fresh)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(DoubleClickToRecitation, SamplesHandedOver_Decoded, Measure::SamplesHandedOver,
                  Control::Decoded)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(DoubleClickToRecitation, SoundAtServer_Fresh, Measure::SoundAtServer,
                  Control::Fresh)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(DoubleClickToRecitation, SoundAtServer_Decoded, Measure::SoundAtServer,
                  Control::Decoded)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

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
