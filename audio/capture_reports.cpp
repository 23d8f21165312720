// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/capture_reports.h"

#include <utility>

namespace nadrasil {

CaptureReports::CaptureReports(Poster post) : post_(std::move(post)) {}

std::uint64_t CaptureReports::Begin(AudioInput::BlockHandler onBlock,
                                    AudioInput::FailureHandler onFailure) {
  Handlers& now = *handlers_;
  now.onBlock = std::move(onBlock);
  now.onFailure = std::move(onFailure);
  return ++now.ticket;
}

void CaptureReports::Cancel() {
  Handlers& now = *handlers_;
  now.onBlock = nullptr;
  now.onFailure = nullptr;
  ++now.ticket;
}

void CaptureReports::PostBlock(std::uint64_t ticket, AudioInput::Block block) const {
  post_([weak = std::weak_ptr(handlers_), ticket, block = std::move(block)] {
    const std::shared_ptr<Handlers> handlers = weak.lock();
    if (!handlers || handlers->ticket != ticket || !handlers->onBlock) return;
    // A copy: the handler may Start or Stop, which replaces the one held.
    const AudioInput::BlockHandler report = handlers->onBlock;
    report(block);
  });
}

void CaptureReports::PostFailure(std::uint64_t ticket) const {
  post_([weak = std::weak_ptr(handlers_), ticket] {
    const std::shared_ptr<Handlers> handlers = weak.lock();
    if (!handlers || handlers->ticket != ticket || !handlers->onFailure) return;
    // The failure ends the capture: nothing of it is reported afterwards.
    const AudioInput::FailureHandler report = std::exchange(handlers->onFailure, nullptr);
    handlers->onBlock = nullptr;
    report();
  });
}

}  // namespace nadrasil
