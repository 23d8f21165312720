// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/stream_bytes.h"

#include <algorithm>
#include <utility>

namespace nadrasil {

StreamBytes::StreamBytes(std::unique_ptr<SampleStream> stream) : stream_(std::move(stream)) {}

std::span<const std::byte> StreamBytes::Peek(std::size_t maxBytes) {
  if (maxBytes == 0) return {};
  if (PendingBytes() == 0 && !streamEnded_) {
    // At least one sample, even when only one byte fits.
    const std::size_t wanted = std::clamp<std::size_t>(maxBytes / sizeof(std::int16_t), 1, MaxRead);
    pending_.resize(wanted);
    pending_.resize(stream_->Read(pending_));
    taken_ = 0;
    streamEnded_ = pending_.size() < wanted;
  }
  return std::as_bytes(std::span(pending_)).subspan(taken_, std::min(maxBytes, PendingBytes()));
}

void StreamBytes::Take(std::size_t count) { taken_ += std::min(count, PendingBytes()); }

}  // namespace nadrasil
