// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "audio/playback.h"
#include "content/recitation_clip.h"

namespace nadrasil {

// Where recitations are heard. The real one talks to the sound server; tests use a fake.
// Every call is made on the user-interface thread and returns at once; at most one clip plays.
// What is heard of a Play is what OpenStream (audio/sample_stream.h) makes of its clip and
// Playback, read from the first sample on and followed by silence; a slowed clip is worked out off
// the user-interface thread as it plays.
class AudioOutput {
 public:
  // Told, on the user-interface thread, that the clip could not start or was cut short because
  // the sound output is missing or went away. Called at most once per Play, and never after the
  // next Play or Stop.
  using FailureHandler = std::function<void()>;
  // Told, on the user-interface thread, that the listener has heard the last sample of a clip
  // played once. Called at most once per Play, never for a repeated clip, and never after the next
  // Play or Stop or after the failure report.
  using EndHandler = std::function<void()>;

  virtual ~AudioOutput() = default;

  // Plays the clip from its first sample to its last as `how` says, ending whatever was playing.
  // A repeated clip goes on until Stop or the next Play.
  virtual void Play(std::shared_ptr<const PcmClip> clip, Playback how, FailureHandler onFailure,
                    EndHandler onEnd) = 0;
  // Ends the clip that is playing, if any.
  virtual void Stop() = 0;
  // The sample of the clip given to the last Play that the listener hears now, counted in that
  // clip's own samples (a slowed clip's position mapped back to the recording), or nothing while
  // no clip is heard: before any Play, after Stop, once a clip played once has ended, and during
  // a repeat's pause.
  virtual std::optional<std::size_t> PlayedPosition() const = 0;
};

}  // namespace nadrasil
