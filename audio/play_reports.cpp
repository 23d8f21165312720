// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/play_reports.h"

#include <utility>

namespace nadrasil {

PlayReports::PlayReports(Poster post) : post_(std::move(post)) {}

std::uint64_t PlayReports::Begin(AudioOutput::FailureHandler onFailure,
                                 AudioOutput::EndHandler onEnd) {
  Handlers& now = *handlers_;
  now.onFailure = std::move(onFailure);
  now.onEnd = std::move(onEnd);
  // Raising the ticket makes every report posted for an earlier Play stale: once Begin returns 2,
  // a PostEnd(1) that then arrives is dropped.
  return ++now.ticket;
}

void PlayReports::Cancel() {
  Handlers& now = *handlers_;
  now.onFailure = nullptr;
  now.onEnd = nullptr;
  ++now.ticket;
}

void PlayReports::PostFailure(std::uint64_t ticket) const { Post(ticket, &Handlers::onFailure); }

void PlayReports::PostEnd(std::uint64_t ticket) const { Post(ticket, &Handlers::onEnd); }

void PlayReports::Post(std::uint64_t ticket, Choose which) const {
  // Held weakly, so a report still queued when the PlayReports is destroyed finds nothing and does
  // nothing.
  post_([weak = std::weak_ptr(handlers_), ticket, which] {
    const std::shared_ptr<Handlers> handlers = weak.lock();
    if (!handlers || handlers->ticket != ticket || !(handlers.get()->*which)) return;
    // Either report closes the Play: the other one can no longer come.
    std::function<void()> report = std::exchange(handlers.get()->*which, nullptr);
    handlers->onFailure = nullptr;
    handlers->onEnd = nullptr;
    // Called last, after both slots are cleared, so a handler that starts a new Play keeps its
    // fresh handlers.
    report();
  });
}

}  // namespace nadrasil
