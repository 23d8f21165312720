// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace nadrasil {

// Where a learner reciting from memory is heard: the default microphone, as signed 16-bit mono
// samples at 8000 Hz. The real one talks to the sound server; tests use a fake. Every call is made
// on the user-interface thread and returns at once; at most one capture runs at a time.
//
// The source is open only from Start to the next Start, Stop, failure report or the input's end,
// never otherwise. What it hears goes to the block handler and nowhere else: nothing is written,
// kept or sent out of the process.
//
// A source that gives only silence (a muted microphone, one turned away, a quiet room) is not a
// failure, nor is one that gives only noise: its blocks come like any others. Whether anyone is
// reciting is for whoever listens to the blocks to judge, not for the input.
class AudioInput {
 public:
  static constexpr int SampleRate = 8000;

  // Samples that came from the source one after another.
  struct Block {
    // How many samples the source has captured since Start before this block's first one: the
    // samples of the earlier blocks, and more where the platform tells of samples lost between
    // them (a hole in the sound server's stream, say), so that a gap shows.
    std::uint64_t capturedBefore = 0;
    std::vector<std::int16_t> samples;  // never empty
  };

  // Given, on the user-interface thread, each block in the order captured, while its Start is the
  // latest and until Stop or the failure report.
  using BlockHandler = std::function<void(const Block& block)>;
  // Told, on the user-interface thread, that the capture could not start or has ended because
  // the sound server, the source or the device is missing or went away. Called at most once per
  // Start, after every block captured before it, and never after the next Start or Stop; no block
  // comes after it.
  using FailureHandler = std::function<void()>;

  virtual ~AudioInput() = default;

  // Opens the default source and captures from it, ending whatever capture ran before. Blocks
  // are handed on as the source gives them, every 20 ms or sooner, so that whoever listens keeps
  // up with the reciter; one holds more than 20 ms only where sound was already waiting.
  virtual void Start(BlockHandler onBlock, FailureHandler onFailure) = 0;
  // Closes the source at once and ends the capture, if any: no report of it comes afterwards,
  // not even a block captured before the call.
  virtual void Stop() = 0;
};

}  // namespace nadrasil
