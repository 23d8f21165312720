// SPDX-License-Identifier: GPL-3.0-or-later
// Plays one recitation clip file through Windows' sound output as the reader would, without the
// reader's windows, so that the output and the statically linked decoders can be tried under Wine
// before (or without) a Qt for Windows.
//   wave_out_probe CLIP.wav [--repeat] [--slow] [--stop-at SECONDS]
// Plays until the output reports the end of the clip (at most ten seconds after the clip could
// have been heard whole) or,
// with --stop-at, until the output says the listener has heard SECONDS of the sound (a repeated
// clip's hearings and pauses counted), then Stop and three seconds more. Prints what it saw: where
// it stopped, whether a failure was reported, how often and when the end was reported, the
// highest position reported, and whether the position was nothing once it was over. Exit status
// 0 unless a failure was reported.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/wave_out_audio_output.h"
#include "audio/wave_out_windows.h"
#include "content/recitation_clip.h"
#include "tests/windows/posted_queue.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CLIP.wav [--repeat] [--slow] [--stop-at SECONDS]\n", argv[0]);
    return 2;
  }
  nadrasil::Playback how;
  double stopAt = -1;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--repeat") how.repeat = true;
    if (option == "--slow") how.speed = 0.75;
    if (option == "--stop-at" && i + 1 < argc) stopAt = std::atof(argv[++i]);
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  auto clip = std::make_shared<const nadrasil::PcmClip>(nadrasil::DecodeClip(bytes));
  const double rate = clip->sampleRate;
  const double seconds = double(clip->samples.size()) / rate / how.speed;
  std::printf("clip: %zu samples, %.3f s as played\n", clip->samples.size(), seconds);

  nadrasil::testing::PostedQueue queue;
  bool failed = false;
  int ends = 0;
  double endAfter = 0;
  std::size_t highest = 0;
  bool heardAny = false;
  const auto start = std::chrono::steady_clock::now();
  const auto elapsedSeconds = [start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  {
    nadrasil::WaveOutAudioOutput output(
        [&queue](std::function<void()> run) { queue.Post(std::move(run)); },
        &nadrasil::MakeWindowsWaveOut);
    output.Play(
        clip, how, [&failed] { failed = true; },
        [&] {
          if (ends++ == 0) endAfter = elapsedSeconds();
        });
    // Where the sound is by the output's account: the hearing (a position a second or more lower
    // than the one before starts the next) and the position in it.
    int hearing = 1;
    std::optional<std::size_t> last;
    // Once stopped, three seconds more: long enough to hear a clip that went on. Without a Stop,
    // until the end is reported and a second more; a busy machine starts the sound, and so ends it,
    // late: at most ten seconds after it could have been heard whole.
    double until = (stopAt >= 0 ? stopAt : seconds) + 10.0;
    bool stopped = false, endSeen = false;
    for (;;) {
      const double elapsed = elapsedSeconds();
      if (elapsed >= until) break;
      const auto position = output.PlayedPosition();
      if (stopAt < 0 && !endSeen && ends > 0) {
        endSeen = true;
        until = elapsed + 1.0;
        std::printf("end seen %.3f s after Play\n", elapsed);
      }
      if (position) {
        heardAny = true;
        if (*position > highest) highest = *position;
        if (last && *position + std::size_t(rate) < *last) ++hearing;
        last = position;
      }
      const double heard =
          (hearing - 1) * (double(clip->samples.size()) / rate + nadrasil::RepeatPauseMs / 1000.0) +
          (position ? double(*position) / rate : 0.0);
      if (stopAt >= 0 && !stopped && (heard >= stopAt || elapsed >= stopAt + 10.0)) {
        output.Stop();
        stopped = true;
        until = elapsed + 3.0;
        std::printf("Stop %.3f s after Play, at %.3f s of the sound (hearing %d, position %s)\n",
                    elapsed, heard, hearing,
                    position ? std::to_string(*position).c_str() : "nothing");
      }
      queue.RunPosted();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("position after the end: %s\n", output.PlayedPosition() ? "a sample" : "nothing");
  }
  queue.RunPosted();  // nothing may arrive from an output that is gone
  std::printf("failure reported: %s\nhighest position reported: %zu%s\n", failed ? "yes" : "no",
              highest, heardAny ? "" : " (none reported)");
  std::printf("end reported: %d time(s), first %.3f s after Play\n", ends, endAfter);
  return failed ? 1 : 0;
}
