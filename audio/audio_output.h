// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include "content/recitation_clip.h"

namespace nadrasil {

// Where recitations are heard. The real one talks to the sound server; tests use a fake.
// Every call is made on the user-interface thread and returns at once; at most one clip plays.
class AudioOutput {
 public:
  // Told, on the user-interface thread, that the clip could not start or was cut short because
  // the sound output is missing or went away. Called at most once per Play, and never after the
  // next Play or Stop.
  using FailureHandler = std::function<void()>;

  virtual ~AudioOutput() = default;

  // Plays the clip from its first sample to its last, ending whatever was playing.
  virtual void Play(std::shared_ptr<const PcmClip> clip, FailureHandler onFailure) = 0;
  // Ends the clip that is playing, if any.
  virtual void Stop() = 0;
};

}  // namespace nadrasil
