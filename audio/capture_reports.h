// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "audio/audio_input.h"

namespace nadrasil {

// The reports of a capture, its blocks and its failure, on their way from a sound thread to the
// user-interface thread. Each names the Start it belongs to by a ticket; one that arrives after
// the next Start or Stop, after the failure, or once the input is gone, is dropped, so blocks
// reach only the latest capture's handler and the failure handler is called at most once.
class CaptureReports {
 public:
  // Runs a function later on the user-interface thread, in the order posted; may be called from
  // any thread.
  using Poster = std::function<void(std::function<void()>)>;

  explicit CaptureReports(Poster post);

  // On the user-interface thread: a new Start, whose ticket is returned, or a Stop.
  std::uint64_t Begin(AudioInput::BlockHandler onBlock, AudioInput::FailureHandler onFailure);
  void Cancel();

  // From any thread, in the order captured.
  void PostBlock(std::uint64_t ticket, AudioInput::Block block) const;
  void PostFailure(std::uint64_t ticket) const;

 private:
  struct Handlers {
    std::uint64_t ticket = 0;
    AudioInput::BlockHandler onBlock;
    AudioInput::FailureHandler onFailure;
  };

  Poster post_;
  // Touched only on the user-interface thread; what is posted holds it weakly.
  std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
};

}  // namespace nadrasil
