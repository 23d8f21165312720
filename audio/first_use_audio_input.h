// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "audio/audio_input.h"

namespace nadrasil {

// Stands in for the program's microphone until the learner first asks to be listened to, and only
// then makes the real one: a run that never listens neither loads the sound server's library for
// it nor starts its thread. Once made, the input stays for the rest of the run (closed between
// captures).
class FirstUseAudioInput : public AudioInput {
 public:
  using Maker = std::function<std::unique_ptr<AudioInput>()>;

  explicit FirstUseAudioInput(Maker make) : make_(std::move(make)) {}

  void Start(BlockHandler onBlock, FailureHandler onFailure) override {
    if (!input_) input_ = make_();
    input_->Start(std::move(onBlock), std::move(onFailure));
  }

  // Nothing can be capturing before the first Start.
  void Stop() override {
    if (input_) input_->Stop();
  }

  bool Made() const { return input_ != nullptr; }

 private:
  Maker make_;
  std::unique_ptr<AudioInput> input_;
};

}  // namespace nadrasil
