// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "audio/audio_input.h"

namespace nadrasil::testing {

// Stands in for the microphone. The test speaks into it and it hands the samples to the capture
// under way, in blocks of 20 ms as the real inputs do; it loses samples, fails the way the real
// input does when the server or the source goes away, and remembers what it was asked to do. Its
// reports come at once, on the test's thread; with no capture under way it hears nothing.
class FakeAudioInput : public AudioInput {
 public:
  enum class Request { Start, Stop };
  static constexpr std::size_t BlockSamples = SampleRate / 50;

  void Start(BlockHandler onBlock, FailureHandler onFailure) override {
    requests_.push_back(Request::Start);
    onBlock_ = std::move(onBlock);
    onFailure_ = std::move(onFailure);
    captured_ = 0;
  }

  void Stop() override {
    requests_.push_back(Request::Stop);
    EndCapture();
  }

  bool Capturing() const { return static_cast<bool>(onBlock_); }
  const std::vector<Request>& Requests() const { return requests_; }

  // The microphone hears `samples`: the capture under way is given them, in blocks of
  // BlockSamples (the last may be shorter). Whether a capture was under way to hear them.
  bool Hear(std::span<const std::int16_t> samples) {
    if (!Capturing()) return false;
    for (std::size_t at = 0; at < samples.size() && Capturing(); at += BlockSamples) {
      const auto piece = samples.subspan(at, std::min(BlockSamples, samples.size() - at));
      const Block block{captured_, {piece.begin(), piece.end()}};
      captured_ += piece.size();
      // A copy: the handler may Stop or Start again.
      const BlockHandler report = onBlock_;
      report(block);
    }
    return true;
  }

  // `count` samples are lost between the blocks, as where the server's buffer overran: the next
  // block's capturedBefore counts them.
  void Lose(std::size_t count) {
    if (Capturing()) captured_ += count;
  }

  // Ends the capture as a lost server, source or device would.
  void Fail() {
    FailureHandler report = std::move(onFailure_);
    EndCapture();
    if (report) report();
  }

 private:
  void EndCapture() {
    onBlock_ = nullptr;
    onFailure_ = nullptr;
  }

  BlockHandler onBlock_;
  FailureHandler onFailure_;
  std::uint64_t captured_ = 0;
  std::vector<Request> requests_;
};

}  // namespace nadrasil::testing
