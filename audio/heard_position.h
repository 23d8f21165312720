// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>

#include "audio/playback.h"

namespace nadrasil {

// Which sample of a clip of `clipSamples` samples (per channel) at `sampleRate` is heard once
// `heard` samples of the sound made of it as `how` says (audio/sample_stream.h) have been heard;
// nothing during a repeat's pause or after a clip played once has ended. A slowed pass lasts
// 1/speed as long, and its position is mapped back to the recording.
inline std::optional<std::size_t> HeardClipSample(std::size_t heard, std::size_t clipSamples,
                                                  int sampleRate, Playback how) {
  const auto passSamples = static_cast<std::size_t>(static_cast<double>(clipSamples) / how.speed);
  if (how.repeat) {
    const std::size_t pause = static_cast<std::size_t>(sampleRate) * RepeatPauseMs / 1000;
    heard %= passSamples + pause;
  }
  if (heard >= passSamples) return std::nullopt;
  const auto sample = static_cast<std::size_t>(static_cast<double>(heard) * how.speed);
  return sample < clipSamples ? std::optional(sample) : std::nullopt;
}

}  // namespace nadrasil
