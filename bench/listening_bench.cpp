// SPDX-License-Identifier: GPL-3.0-or-later
// What reciting to the program costs: the reciter's reference of a chapter, made once off the
// interface thread when the learner first recites, and the interface thread's time per second of
// the learner's voice (the follower and what the chapter's listening makes of it).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "content/content_store.h"
#include "content/recitation_clip.h"
#include "learning/chapter_listening.h"
#include "tests/support/fake_audio_input.h"
#include "tests/support/fake_audio_output.h"
#include "tests/support/synthetic_learner.h"

namespace nadrasil {
namespace {

const ContentStore& Store() {
  static const ContentStore store;
  return store;
}

void MakeChapterReference(benchmark::State& state) {
  const int chapter = static_cast<int>(state.range(0));
  const PcmClip clip = DecodeClip(Store().ClipOf(chapter));
  const std::vector<VerseLine> verses = Store().VersesOf(chapter);
  for (auto _ : state) benchmark::DoNotOptimize(MakeReference(clip.samples, verses));
  state.counters["recitation_s"] = double(clip.samples.size()) / 8000;
}
BENCHMARK(MakeChapterReference)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// A whole recital of chapter 0's five verses, block by block as the microphone gives them.
void ListenToARecital(benchmark::State& state) {
  const testing::LearnerRecording learner =
      testing::MakeLearner(0, {"m3", 95, 30}, testing::Slip::None, 30, 41);
  testing::FakeAudioInput input;
  testing::FakeAudioOutput output;
  ChapterPractice practice(
      Store().VersesOf(0), [] { return Store().ClipOf(0); }, output, nullptr);
  ChapterListening listening(practice, input, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    listening.Start(0);
    while (!listening.Following()) QCoreApplication::processEvents();
    state.ResumeTiming();
    input.Hear(learner.pcm);
    state.PauseTiming();
    listening.Stop();
    state.ResumeTiming();
  }
  state.counters["voice_s"] = double(learner.pcm.size()) / 8000;
}
BENCHMARK(ListenToARecital)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nadrasil

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
