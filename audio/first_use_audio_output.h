// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "audio/audio_output.h"

namespace nadrasil {

// Stands in for the program's sound output until a clip is first played, and only then makes the
// real one: start-up neither contacts the sound server nor starts the sound thread, and a run
// that plays nothing never pays for them. Once made, the output stays for the rest of the run.
class FirstUseAudioOutput : public AudioOutput {
 public:
  using Maker = std::function<std::unique_ptr<AudioOutput>()>;

  explicit FirstUseAudioOutput(Maker make) : make_(std::move(make)) {}

  void Play(std::shared_ptr<const PcmClip> clip, Playback how, FailureHandler onFailure,
            EndHandler onEnd) override {
    if (!output_) output_ = make_();
    output_->Play(std::move(clip), how, std::move(onFailure), std::move(onEnd));
  }

  // Nothing can be playing before the first Play.
  void Stop() override {
    if (output_) output_->Stop();
  }

  std::optional<std::size_t> PlayedPosition() const override {
    if (!output_) return std::nullopt;
    return output_->PlayedPosition();
  }

  bool Made() const { return output_ != nullptr; }

 private:
  Maker make_;
  std::unique_ptr<AudioOutput> output_;
};

}  // namespace nadrasil
