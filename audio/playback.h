// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace nadrasil {

// How a clip is to be heard.
struct Playback {
  // 1 plays the clip as recorded; below 1 plays it slower with the voice at its own pitch (0.75
  // makes it last 4/3 as long).
  double speed = 1.0;
  // Starts the clip again each time it ends, after RepeatPauseMs of silence, until it is stopped.
  bool repeat = false;

  bool operator==(const Playback&) const = default;
};

// The breath between two hearings of a repeated clip.
inline constexpr int RepeatPauseMs = 500;

}  // namespace nadrasil
