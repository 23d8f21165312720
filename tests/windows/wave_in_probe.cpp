// SPDX-License-Identifier: GPL-3.0-or-later
// Captures Windows' default input device through the wave-in input as the reader would, without
// the reader's windows, so that the input can be tried under Wine before (or without) a Qt for
// Windows.
//   wave_in_probe SECONDS
// Says "started" once it has asked for the capture and when the first block came, captures for
// SECONDS, says "stopped" and stops, then waits two seconds more, in which no block may come.
// Prints what it saw: the blocks and samples, whether each block's count of samples captured before
// it matched the samples handed on (a hole shows there), whether a failure was reported, and for
// every tenth of a second the level in dBFS and the number of zero crossings, from which the script
// that fed the source tells its tone. Exit status 0 unless a failure was reported.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/wave_in_audio_input.h"
#include "audio/wave_in_windows.h"
#include "tests/windows/posted_queue.h"

namespace {

constexpr std::size_t Tenth = nadrasil::AudioInput::SampleRate / 10;

void PrintTenths(const std::vector<std::int16_t>& samples) {
  std::string levels = "levels:", crossings = "crossings:";
  for (std::size_t first = 0; first + Tenth <= samples.size(); first += Tenth) {
    double power = 0;
    int crossed = 0;
    for (std::size_t i = first; i < first + Tenth; ++i) {
      power += double(samples[i]) * samples[i];
      if (i > first && (samples[i - 1] < 0) != (samples[i] < 0)) ++crossed;
    }
    const double dbfs = 10 * std::log10(std::max(power / Tenth, 1.0) / (32768.0 * 32768.0));
    levels += " " + std::to_string(int(std::lround(dbfs)));
    crossings += " " + std::to_string(crossed);
  }
  std::printf("%s\n%s\n", levels.c_str(), crossings.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SECONDS\n", argv[0]);
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  nadrasil::testing::PostedQueue queue;
  std::vector<std::int16_t> heard;
  int blocks = 0, blocksAfterStop = 0;
  bool failed = false, inOrder = true, stopped = false;
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  {
    nadrasil::WaveInAudioInput input(
        [&queue](std::function<void()> run) { queue.Post(std::move(run)); },
        &nadrasil::MakeWindowsWaveIn);
    input.Start(
        [&](const nadrasil::AudioInput::Block& block) {
          if (stopped) ++blocksAfterStop;
          if (blocks++ == 0) {
            std::printf("first block: %.0f ms after Start\n", 1000 * elapsed());
            std::fflush(stdout);
          }
          if (block.capturedBefore != heard.size()) inOrder = false;
          heard.insert(heard.end(), block.samples.begin(), block.samples.end());
        },
        [&failed] { failed = true; });
    std::printf("started\n");
    std::fflush(stdout);
    while (elapsed() < seconds && !failed) {
      queue.RunPosted();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    input.Stop();
    stopped = true;
    std::printf("stopped\n");
    std::fflush(stdout);
    const double until = elapsed() + 2.0;
    while (elapsed() < until) {
      queue.RunPosted();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  queue.RunPosted();  // nothing may arrive from an input that is gone
  std::printf("blocks: %d, samples: %zu, counts in order: %s\n", blocks, heard.size(),
              inOrder ? "yes" : "no");
  std::printf("blocks after Stop: %d\nfailure reported: %s\n", blocksAfterStop,
              failed ? "yes" : "no");
  PrintTenths(heard);
  return failed ? 1 : 0;
}
