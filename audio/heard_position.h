// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "audio/playback.h"

namespace nadrasil {

// Which frame of a clip is heard when the sink plays frame `streamFrame` of the stream that
// OpenStream made of it: passes of the clip, each stretched to 1/speed of its length and, when
// repeated, followed by the repeat's pause. Nothing during a pause or after a single pass.
// A stretched pass is taken to last exactly its length divided by the speed; the stretcher's
// own rounding is a few milliseconds per pass.
std::optional<std::size_t> ClipFrameHeard(std::uint64_t streamFrame, std::size_t clipFrames,
                                          int sampleRate, Playback how);

}  // namespace nadrasil
