// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "learning/sound_features.h"

namespace nadrasil {

// Tells voice from background frame by frame, against a noise floor it follows itself: the
// floor drops at once to a quieter frame and creeps up slowly, so steady noise of any level
// reads as silence and speech stands out of it. A voice begins after a few loud frames in a row
// and is held over short gaps, the stops and weak consonants inside a word.
class VoiceActivity {
 public:
  static constexpr float MarginDb = 8;  // above the floor
  // A voice fades out below the margin before it ends: it is heard to go on while frames this far
  // above the floor follow it within the hold, which steady noise hardly ever reaches for a frame.
  static constexpr float FadingMarginDb = 3;
  static constexpr float QuietestVoiceDb = -55;  // below this, nothing is a voice
  static constexpr int OnsetFrames = 3;
  static constexpr int HoldFrames = 15;

  // Whether the frame is voice.
  bool Hear(const PowerSpectrum& spectrum);
  // Frames since the last voiced one (0 while voiced); counts from the first frame heard.
  int SilentFrames() const { return silent_; }
  // Frames since the voice, or its fading end, was last heard: how long the learner has been
  // silent, told alike whatever the noise (a loud background hides more of the fading end).
  int SinceVoice() const { return sinceVoice_; }
  // The noise floor it follows, in dB as SpeechBandDb gives it.
  float FloorDb() const { return floor_; }

 private:
  bool started_ = false;
  float floor_ = 0;
  int loudRun_ = 0;
  int silent_ = 0;
  bool voiced_ = false;
  int sinceVoice_ = HoldFrames + 1;
};

}  // namespace nadrasil
