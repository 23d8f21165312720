// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning/voice_activity.h"

#include <algorithm>

namespace nadrasil {
namespace {

constexpr float FloorRisePerFrame = 0.01f;  // 1 dB a second
constexpr float FloorFall = 0.5f;           // half way down to a quieter frame at once

}  // namespace

bool VoiceActivity::Hear(const PowerSpectrum& spectrum) {
  const float db = SpeechBandDb(spectrum);
  // The first frame seeds the floor, so that frame can never count as loud.
  if (!started_) floor_ = db, started_ = true;
  // From a floor of -40 dB, a -50 dB frame pulls it to -45 at once, but a -30 dB frame lifts it
  // only to -39.99.
  if (db < floor_)
    floor_ += FloorFall * (db - floor_);
  else
    floor_ += FloorRisePerFrame;
  const bool loud = db > floor_ + MarginDb && db > QuietestVoiceDb;
  loudRun_ = loud ? loudRun_ + 1 : 0;
  if (loudRun_ >= OnsetFrames) voiced_ = true;
  if (loud && voiced_) {
    silent_ = sinceVoice_ = 0;
  } else {
    ++silent_;
    const bool fading = db > floor_ + FadingMarginDb && db > QuietestVoiceDb;
    // A fading frame restarts the count only within the hold after the last voice; later ones
    // count on as silence.
    sinceVoice_ = fading && sinceVoice_ <= HoldFrames ? 0 : sinceVoice_ + 1;
  }
  if (silent_ > HoldFrames) voiced_ = false;
  return voiced_;
}

}  // namespace nadrasil
