// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "content/recitation_clip.h"

namespace nadrasil {

// Where recitations are heard. The real one talks to the sound server; tests use a fake.
// Every call is made on the user-interface thread and returns at once.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Plays the clip from its first sample, ending whatever was playing.
  virtual void Play(std::shared_ptr<const PcmClip> clip) = 0;
  // Ends the clip that is playing, if any.
  virtual void Stop() = 0;
};

}  // namespace nadrasil
