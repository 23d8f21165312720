// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "audio/audio_output.h"

namespace nadrasil {

// The reports of a Play, its failure and its end, on their way from a sound thread to the
// user-interface thread. Each names the Play it belongs to by a ticket; one that arrives after
// the next Play or Stop, after the other report, or once the output is gone, is dropped, so each
// handler is called at most once and only while its Play is the latest.
class PlayReports {
 public:
  // Runs a function later on the user-interface thread; may be called from any thread.
  using Poster = std::function<void(std::function<void()>)>;

  explicit PlayReports(Poster post);

  // On the user-interface thread: a new Play, whose ticket is returned, or a Stop.
  std::uint64_t Begin(AudioOutput::FailureHandler onFailure, AudioOutput::EndHandler onEnd);
  void Cancel();

  // From any thread.
  void PostFailure(std::uint64_t ticket) const;
  void PostEnd(std::uint64_t ticket) const;

 private:
  struct Handlers {
    std::uint64_t ticket = 0;
    AudioOutput::FailureHandler onFailure;
    AudioOutput::EndHandler onEnd;
  };
  using Choose = std::function<void()> Handlers::*;

  void Post(std::uint64_t ticket, Choose which) const;

  Poster post_;
  // Touched only on the user-interface thread; what is posted holds it weakly.
  std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
};

}  // namespace nadrasil
