// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/stream_bytes.h"

#include <algorithm>
#include <utility>

namespace nadrasil {

// The silence is counted in bytes, multiplied out before dividing so no milliseconds are lost:
// 8000 Hz mono for 200 ms gives 2 × 1 × 8000 × 200 / 1000 = 3200 bytes.
StreamBytes::StreamBytes(std::unique_ptr<SampleStream> stream, int trailingSilenceMs)
    : stream_(std::move(stream)),
      silenceLeft_(sizeof(std::int16_t) * std::size_t(stream_->Channels()) *
                   std::size_t(stream_->SampleRate()) * std::size_t(trailingSilenceMs) / 1000) {}

std::span<const std::byte> StreamBytes::Peek(std::size_t maxBytes) {
  if (maxBytes == 0) return {};
  // A read that returns fewer samples than wanted marks the end, so reading happens only once the
  // previous read is all taken.
  if (PendingBytes() == 0 && !streamEnded_) {
    // At least one sample, even when only one byte fits.
    const std::size_t wanted = std::clamp<std::size_t>(maxBytes / sizeof(std::int16_t), 1, MaxRead);
    pending_.resize(wanted);
    pending_.resize(stream_->Read(pending_));
    taken_ = 0;
    streamEnded_ = pending_.size() < wanted;
  }
  if (const std::size_t pending = PendingBytes(); pending > 0)
    return std::as_bytes(std::span(pending_)).subspan(taken_, std::min(maxBytes, pending));
  // Silence comes in pieces of at most 4096 bytes, so a caller loops until it is all taken.
  return std::span(Silence).first(std::min({maxBytes, silenceLeft_, Silence.size()}));
}

void StreamBytes::Take(std::size_t count) {
  if (PendingBytes() > 0) {
    // Samples are taken first; any excess count is dropped rather than spent on silence.
    taken_ += std::min(count, PendingBytes());
  } else {
    silenceLeft_ -= std::min(count, silenceLeft_);
  }
}

}  // namespace nadrasil
