// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning/verse_follower.h"

#include <utility>

namespace nadrasil {

VerseFollower::VerseFollower(const AudioOutput& output, MarkChanged onChange, QObject* parent)
    : QObject(parent), output_(output), onChange_(std::move(onChange)) {
  timer_.setInterval(PollMs);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &VerseFollower::Poll);
}

void VerseFollower::Follow(std::vector<MarkedSpan> spans) {
  spans_ = std::move(spans);
  // This clears any mark left from an earlier clip before the new spans are polled.
  Show(std::nullopt);
  timer_.start();
}

void VerseFollower::Stop() {
  timer_.stop();
  spans_.clear();
  Show(std::nullopt);
}

// The mark is empty while the output reports no position or plays between spans.
void VerseFollower::Poll() { Show(MarkAt(spans_, output_.PlayedPosition())); }

void VerseFollower::Show(std::optional<VerseMark> mark) {
  // Polls every 20 ms reach onChange_ only when the mark differs from the one last shown.
  if (mark == shown_) return;
  shown_ = mark;
  onChange_(mark);
}

}  // namespace nadrasil
