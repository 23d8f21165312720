// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "audio/playback.h"
#include "content/recitation_clip.h"

namespace nadrasil {

// Sound as the output reads it: 16-bit samples, a block at a time, from the first on. Read from
// one thread at a time.
class SampleStream {
 public:
  virtual ~SampleStream() = default;

  virtual int SampleRate() const = 0;
  virtual int Channels() const = 0;
  // Copies the next samples into `out` and returns how many it copied: as many as asked until
  // the end, fewer at the end, none after it. A stream that repeats has no end.
  virtual std::size_t Read(std::span<std::int16_t> out) = 0;
};

// The sound of a clip played as `how` says. Nothing is worked out before it is read.
std::unique_ptr<SampleStream> OpenStream(std::shared_ptr<const PcmClip> clip, Playback how);

}  // namespace nadrasil
