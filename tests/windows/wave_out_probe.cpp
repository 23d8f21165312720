// SPDX-License-Identifier: GPL-3.0-or-later
// Plays one recitation clip file through Windows' sound output as the reader would, without the
// reader's windows, so that the output and the statically linked decoders can be tried under Wine
// before (or without) a Qt for Windows.
//   wave_out_probe CLIP.wav [--repeat] [--slow] [--stop-after SECONDS]
// Plays until the clip has been heard (or SECONDS, then Stop and three seconds more), waits a
// second more, and prints what it saw: whether a failure was reported, the highest position
// reported, and whether the position was nothing again once the clip had ended. Exit status 0
// unless a failure was reported.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/wave_out_audio_output.h"
#include "content/recitation_clip.h"

namespace {

// The user-interface thread's queue: the output posts its reports here, main runs them.
class Queue {
 public:
  void Post(std::function<void()> run) {
    const std::lock_guard lock(mutex_);
    queued_.push_back(std::move(run));
  }
  void RunPosted() {
    std::deque<std::function<void()>> now;
    {
      const std::lock_guard lock(mutex_);
      now.swap(queued_);
    }
    for (auto& run : now) run();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queued_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CLIP.wav [--repeat] [--slow] [--stop-after SECONDS]\n",
                 argv[0]);
    return 2;
  }
  nadrasil::Playback how;
  double stopAfter = -1;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--repeat") how.repeat = true;
    if (option == "--slow") how.speed = 0.75;
    if (option == "--stop-after" && i + 1 < argc) stopAfter = std::atof(argv[++i]);
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  auto clip = std::make_shared<const nadrasil::PcmClip>(nadrasil::DecodeClip(bytes));
  const double seconds = double(clip->samples.size()) / clip->sampleRate / how.speed;
  std::printf("clip: %zu samples, %.3f s as played\n", clip->samples.size(), seconds);

  Queue queue;
  bool failed = false;
  std::size_t highest = 0;
  bool heardAny = false;
  {
    nadrasil::WaveOutAudioOutput output(
        [&queue](std::function<void()> run) { queue.Post(std::move(run)); });
    output.Play(clip, how, [&failed] { failed = true; }, {});
    const auto start = std::chrono::steady_clock::now();
    // After a Stop, three seconds more: long enough to hear a clip that went on.
    const double until = stopAfter >= 0 ? stopAfter + 2.0 : seconds + 1.0;
    bool stopped = false;
    for (;;) {
      const double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (elapsed >= until + 1.0) break;
      if (stopAfter >= 0 && elapsed >= stopAfter && !stopped) {
        output.Stop();
        stopped = true;
      }
      if (const auto position = output.PlayedPosition()) {
        heardAny = true;
        if (*position > highest) highest = *position;
      }
      queue.RunPosted();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("position after the end: %s\n", output.PlayedPosition() ? "a sample" : "nothing");
  }
  queue.RunPosted();  // nothing may arrive from an output that is gone
  std::printf("failure reported: %s\nhighest position reported: %zu%s\n", failed ? "yes" : "no",
              highest, heardAny ? "" : " (none reported)");
  return failed ? 1 : 0;
}
