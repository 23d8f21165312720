// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <span>
#include <vector>

#include "learning/sound_features.h"

namespace nadrasil {

// What the microphone hears besides the learner's voice, measured as they speak: the mean power
// spectrum of the background (the frames that are not voice and lie near the voice activity's
// noise floor) and the mean power of the voiced frames, both over the last seconds.
class BackgroundNoise {
 public:
  void Hear(const PowerSpectrum& spectrum, bool voiced, float floorDb);

  // The background's mean power spectrum; zero until some background has been heard.
  const std::array<double, SpectrumBins>& Spectrum() const { return noise_; }
  // Over the speech band: the background's power, and the voice's with the background taken out
  // (never below a tenth of the voiced frames' own: a voice is heard above its background).
  double NoisePower() const { return noisePower_; }
  double VoicePower() const;
  bool VoiceHeard() const { return voiceFrames_ > 0; }
  // The background's power spectrum over the voice's power; zero until a voice is heard.
  std::array<double, SpectrumBins> RelativeSpectrum() const;

 private:
  std::array<double, SpectrumBins> noise_{};
  double noisePower_ = 0, voicedPower_ = 0;
  long noiseFrames_ = 0, voiceFrames_ = 0;
};

// The reciter's voice as the learner's microphone would give it: each frame's mel band energies
// plus the learner's background, scaled to the reciter's level as the learner's voice is to the
// background, so that the quiet parts of the reciter's voice drown as the learner's do. In
// cepstra, normalised over the whole chapter.
class ReferenceInNoise {
 public:
  // `spectra` are the reciter's voiced frames, verse after verse.
  explicit ReferenceInNoise(std::span<const PowerSpectrum> spectra);

  // `relativeNoise` is the background's power spectrum over the learner's voice power.
  std::vector<Cepstrum> Cepstra(const std::array<double, SpectrumBins>& relativeNoise) const;

 private:
  std::vector<BandEnergies> bands_;
  double voicePower_ = 0;  // the reciter's voiced frames' mean over the speech band
};

}  // namespace nadrasil
