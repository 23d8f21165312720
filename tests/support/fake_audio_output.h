// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "audio/audio_output.h"

namespace nadrasil::testing {

// Remembers what it was asked to play instead of making a sound, and fails on demand the way
// the real output does when the sound server is missing or goes away.
class FakeAudioOutput : public AudioOutput {
 public:
  enum class Request { Play, Stop };

  void Play(std::shared_ptr<const PcmClip> clip, FailureHandler onFailure) override {
    requests_.push_back(Request::Play);
    played_.push_back(clip);
    playing_ = std::move(clip);
    onFailure_ = std::move(onFailure);
  }

  void Stop() override {
    requests_.push_back(Request::Stop);
    playing_.reset();
    onFailure_ = nullptr;
  }

  // Ends the playing clip as a lost sound server would.
  void FailPlayingClip() {
    playing_.reset();
    if (onFailure_) std::exchange(onFailure_, nullptr)();
  }

  const std::shared_ptr<const PcmClip>& Playing() const { return playing_; }
  const std::vector<std::shared_ptr<const PcmClip>>& Played() const { return played_; }
  const std::vector<Request>& Requests() const { return requests_; }

 private:
  std::shared_ptr<const PcmClip> playing_;
  FailureHandler onFailure_;
  std::vector<std::shared_ptr<const PcmClip>> played_;
  std::vector<Request> requests_;
};

}  // namespace nadrasil::testing
