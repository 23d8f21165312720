// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio/sample_stream.h"

namespace nadrasil {

// A sound as the bytes a sound sink is given: the stream's 16-bit samples as they lie in memory,
// then, once the stream has ended, a stretch of silence for a sink that counts sound as played
// before the speaker has it (see the wave-out output). The stream is read only as far as the bytes
// are asked for.
class StreamBytes {
 public:
  StreamBytes(std::unique_ptr<SampleStream> stream, int trailingSilenceMs);

  // Up to `maxBytes` of the next bytes, all samples or all silence, left in place until taken;
  // empty at the end.
  std::span<const std::byte> Peek(std::size_t maxBytes);
  // Takes the first `count` bytes of what Peek last offered.
  void Take(std::size_t count);
  bool AtEnd() const { return streamEnded_ && PendingBytes() == 0 && silenceLeft_ == 0; }

 private:
  // The sink is told the samples are little-endian; handing them over as they lie relies on it.
  static_assert(std::endian::native == std::endian::little);
  static constexpr std::array<std::byte, 4096> Silence{};
  // The most samples read from the stream at once: half a second.
  static constexpr std::size_t MaxRead = 4000;

  std::size_t PendingBytes() const { return pending_.size() * sizeof(std::int16_t) - taken_; }

  std::unique_ptr<SampleStream> stream_;
  std::vector<std::int16_t> pending_;  // read from the stream, not all taken yet
  std::size_t taken_ = 0;              // bytes of pending_ taken
  bool streamEnded_ = false;
  std::size_t silenceLeft_;  // bytes
};

}  // namespace nadrasil
