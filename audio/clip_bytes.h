// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "content/recitation_clip.h"

namespace nadrasil {

// A clip as the bytes a sound sink is given: its 16-bit samples as they lie in memory, then a
// stretch of silence. The sound server's resampler holds back the last few milliseconds of a
// stream until more samples push them out, so the silence carries the clip's tail to the speaker.
class ClipBytes {
 public:
  ClipBytes(const PcmClip& clip, int trailingSilenceMs)
      : samples_(reinterpret_cast<const std::byte*>(clip.samples.data()),
                 clip.samples.size() * sizeof(std::int16_t)),
        size_(samples_.size() + sizeof(std::int16_t) * std::size_t(clip.channels) *
                                    std::size_t(clip.sampleRate) * std::size_t(trailingSilenceMs) /
                                    1000) {}

  std::size_t size() const { return size_; }

  // Up to `maxBytes` of the bytes from `offset` on, all samples or all silence; empty at the end.
  std::span<const std::byte> At(std::size_t offset, std::size_t maxBytes) const {
    if (offset < samples_.size())
      return samples_.subspan(offset, std::min(maxBytes, samples_.size() - offset));
    const std::size_t left = offset < size_ ? size_ - offset : 0;
    return std::span(Silence).first(std::min({maxBytes, left, Silence.size()}));
  }

 private:
  // The sink is told the samples are little-endian; handing them over as they lie relies on it.
  static_assert(std::endian::native == std::endian::little);
  static constexpr std::array<std::byte, 4096> Silence{};

  std::span<const std::byte> samples_;
  std::size_t size_;
};

}  // namespace nadrasil
