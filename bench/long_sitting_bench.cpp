// SPDX-License-Identifier: GPL-3.0-or-later
// A long sitting: the real main window opens every chapter over and over through its hotspots;
// in each chapter window the recitation is started, restarted while it plays, and cut by closing
// the window. Reports the process's peak memory (VmHWM) after the first round, when every chapter
// has been shown once, and at the end; the two should lie within a few MB. Runs on the offscreen
// platform unless a display is given; with a sound server (tests/e2e/with_desktop.sh) the
// recitations really play. Closing a chapter window empties Qt's pixmap cache, which the style
// would otherwise fill with entries for each new window's palette up to its limit (reported too);
// what growth is left is the heap's, about 3 KB an opening.
//   build/dev/bench/long_sitting_bench [--rounds=N]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmapCache>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "audio/pulse_audio_output.h"
#include "chapter_window/recitation_control.h"
#include "content/content_store.h"
#include "main_window/main_window.h"
#include "tests/support/fake_audio_input.h"
#include "tests/support/modal_probe.h"

namespace nadrasil {
namespace {

int rounds = 15;  // 15 x 22 = 330 openings

// A figure from /proc/self/status, in MB.
double StatusMegabytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
  return 0;
}

QString HotspotName(int chapter) {
  return chapter == 0 ? QStringLiteral("mnuViewOptions")
                      : QStringLiteral("mnuViewOptions%1").arg(chapter);
}

// Opens a chapter by its hotspot; while its window is open, starts the recitation, restarts it
// once it plays, and closes the window while it still plays. False if no window opened.
bool SitThroughChapter(MainWindow& main, int chapter, const std::atomic<int>& handedOver) {
  QWidget* hotspot = main.findChild<QWidget*>(HotspotName(chapter));
  if (!hotspot) return false;
  return testing::WithModalWindow(
      [&] { QTest::mouseClick(hotspot, Qt::LeftButton, {}, hotspot->rect().center()); },
      [&](QWidget* window) {
        auto* control = window->findChild<RecitationControl*>(QStringLiteral("OLE1"));
        if (!control) return;
        for (int start = 0; start < 2; ++start) {
          const int before = handedOver;
          control->Activate();
          // Decoding runs off the user-interface thread; wait for the samples to reach the
          // sound output (without a sound server they never do).
          if (QTest::qWaitFor([&] { return handedOver > before; }, 300)) QTest::qWait(40);
        }
        window->close();  // cuts the recitation
      });
}

void LongSitting(benchmark::State& state) {
  const ContentStore store;
  PulseAudioOutput output;
  std::atomic<int> handedOver = 0;  // counted on the sound thread
  output.WhenFirstSamplesQueued([&] { ++handedOver; });
  testing::FakeAudioInput input;  // never opened: no one recites here
  MainWindow main(store, output, input);
  main.show();
  if (!QTest::qWaitForWindowExposed(&main)) {
    state.SkipWithError("the main window did not show");
    return;
  }
  int openings = 0;
  double peakAfterFirstRound = 0, residentAfterFirstRound = 0;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      for (int chapter = 0; chapter < ChapterCount; ++chapter) {
        if (!SitThroughChapter(main, chapter, handedOver)) {
          state.SkipWithError(("chapter " + std::to_string(chapter) + " did not open").c_str());
          return;
        }
        ++openings;
      }
      if (round == 0) {
        peakAfterFirstRound = StatusMegabytes("VmHWM");
        residentAfterFirstRound = StatusMegabytes("VmRSS");
      }
    }
  }
  const double peakAtEnd = StatusMegabytes("VmHWM");
  state.counters["openings"] = openings;
  state.counters["recitations_handed_over"] = handedOver.load();
  state.counters["peak_MB_after_round_1"] = peakAfterFirstRound;
  state.counters["peak_MB_at_end"] = peakAtEnd;
  state.counters["peak_growth_MB"] = peakAtEnd - peakAfterFirstRound;
  state.counters["resident_MB_after_round_1"] = residentAfterFirstRound;
  state.counters["resident_MB_at_end"] = StatusMegabytes("VmRSS");
  state.counters["qt_pixmap_cache_limit_MB"] = QPixmapCache::cacheLimit() / 1024.0;
}
BENCHMARK(LongSitting)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace nadrasil

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  int kept = 1;  // --rounds=N is ours; the rest go to Qt and the benchmark library
  for (int i = 1; i < argc; ++i)
    if (std::sscanf(argv[i], "--rounds=%d", &nadrasil::rounds) != 1) argv[kept++] = argv[i];
  argc = kept;
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
