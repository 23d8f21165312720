// SPDX-License-Identifier: GPL-3.0-or-later
// What the learner's verbs cost: the CPU time of the whole process (all threads) per second while
// chapter 2's window plays its clip with the verse mark following what is heard ("FollowingAlong"),
// and a passage of its verses, each heard twice with the learner's turn after it and a gap
// between hearings ("Passage"), side by side with the same clip played without marks ("Plain"),
// and with the passage paused ("Paused": nothing should run). The window is the real chapter
// window and the sound output the real one; the mark repaints only the rows whose mark changes.
// Needs a running sound server (tests/e2e/with_desktop.sh starts one); without a display the
// window is offscreen.
//   tests/e2e/with_desktop.sh build/dev/bench/follow_along_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <memory>

#include "audio/pulse_audio_output.h"
#include "chapter_window/chapter_dialog.h"
#include "chapter_window/verse_picture.h"
#include "content/chapter_catalogue.h"
#include "content/content_store.h"
#include "learning/chapter_practice.h"
#include "tests/support/fake_audio_input.h"

namespace nadrasil {
namespace {

constexpr int Chapter = 2;  // five rows, the longest recitation
constexpr int ListenMs = 6000;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Sitting {
  const ContentStore store;
  PulseAudioOutput output;
  testing::FakeAudioInput input;  // never opened: no one recites here
  QMargins frame;
  std::unique_ptr<ChapterDialog> window;
  VersePicture* picture = nullptr;

  Sitting() {
    window = std::make_unique<ChapterDialog>(BookPlace::At(Chapter).value(), store, output, input,
                                             frame, nullptr);
    window->show();
    picture = window->findChild<VersePicture*>("Image1");
  }
};

// Made on first use, ended before the application.
std::unique_ptr<Sitting> sitting;

Sitting& TheSitting() {
  if (!sitting) sitting = std::make_unique<Sitting>();
  return *sitting;
}

enum class Verb { Plain, FollowingAlong, Passage, Paused };

void Begin(ChapterPractice& practice, Verb verb) {
  using namespace std::chrono_literals;
  switch (verb) {
    case Verb::Plain:
      return practice.Play({});
    case Verb::FollowingAlong:
      return practice.Play({RecitalKind::FollowAlong});
    case Verb::Passage:
    case Verb::Paused:
      return practice.Practise({.firstVerse = 0,
                                .lastVerse = practice.Verses().size() - 1,
                                .timesEach = 2,
                                .turn = TurnLength::AsTheVerse,
                                .gap = 1s});
  }
}

void Listen(benchmark::State& state, Verb verb) {
  Sitting& listener = TheSitting();
  ChapterPractice& practice = listener.window->Practice();
  int marksSeen = 0;
  for (auto _ : state) {
    Begin(practice, verb);
    // The first play decodes; wait for the sound before counting.
    if (!QTest::qWaitFor([&] { return listener.output.PlayedPosition().has_value(); }, 5000)) {
      state.SkipWithError("nothing was heard: is a sound server running?");
      break;
    }
    if (verb == Verb::Paused) practice.PauseOrResume();
    const double cpuBefore = ProcessCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    std::optional<VerseMark> last;
    while (clock.elapsed() < ListenMs) {
      QTest::qWait(5);
      if (listener.picture->Mark() != last) ++marksSeen, last = listener.picture->Mark();
    }
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    state.SetIterationTime(cpu);
    state.counters["cpu_ms_per_s"] = cpu * 1000 / (double(clock.elapsed()) / 1000);
    practice.Stop();
  }
  state.counters["marks_seen"] = marksSeen;
}

void Plain(benchmark::State& state) { Listen(state, Verb::Plain); }
void FollowingAlong(benchmark::State& state) { Listen(state, Verb::FollowingAlong); }
void Passage(benchmark::State& state) { Listen(state, Verb::Passage); }
void Paused(benchmark::State& state) { Listen(state, Verb::Paused); }
BENCHMARK(Plain)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FollowingAlong)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Passage)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Paused)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nadrasil

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  nadrasil::sitting.reset();
  return 0;
}
