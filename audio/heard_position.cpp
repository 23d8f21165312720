// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/heard_position.h"

#include <cmath>

namespace nadrasil {

std::optional<std::size_t> ClipFrameHeard(std::uint64_t streamFrame, std::size_t clipFrames,
                                          int sampleRate, Playback how) {
  if (clipFrames == 0 || how.speed <= 0) return std::nullopt;
  const auto passFrames =
      static_cast<std::uint64_t>(std::llround(static_cast<double>(clipFrames) / how.speed));
  std::uint64_t inPass = streamFrame;
  if (how.repeat) {
    const auto pauseFrames = static_cast<std::uint64_t>(sampleRate) * RepeatPauseMs / 1000;
    // E.g. 8000 frames at 8000 Hz, speed 0.5, repeated: a pass of 16000 frames plus a pause of
    // 4000, so stream frame 21000 lies 1000 into a pass, giving clip frame 500.
    inPass = streamFrame % (passFrames + pauseFrames);
  }
  if (inPass >= passFrames) return std::nullopt;
  const auto heard = static_cast<std::size_t>(static_cast<double>(inPass) * how.speed);
  // Clamped to the last frame, since passFrames is rounded.
  return heard < clipFrames ? heard : clipFrames - 1;
}

}  // namespace nadrasil
