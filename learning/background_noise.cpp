// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning/background_noise.h"

#include <algorithm>

namespace nadrasil {
namespace {

// A frame this close to the voice activity's floor is background.
constexpr float BackgroundMarginDb = 3;
// The background is averaged over about a second, the voice over about five; until so many frames
// have been heard, over all of them.
constexpr long NoiseMemory = FramesPerSecond, VoiceMemory = 5 * FramesPerSecond;
// A voice is never taken for quieter than this share of its voiced frames' power.
constexpr double LeastVoiceShare = 0.1;

double Rate(long frames, long memory) { return 1.0 / double(std::min(frames, memory)); }

}  // namespace

void BackgroundNoise::Hear(const PowerSpectrum& spectrum, bool voiced, float floorDb) {
  if (voiced) {
    voicedPower_ += Rate(++voiceFrames_, VoiceMemory) * (SpeechBandPower(spectrum) - voicedPower_);
    return;
  }
  if (SpeechBandDb(spectrum) > floorDb + BackgroundMarginDb) return;
  const double rate = Rate(++noiseFrames_, NoiseMemory);
  for (std::size_t k = 0; k < SpectrumBins; ++k) noise_[k] += rate * (spectrum[k] - noise_[k]);
  noisePower_ += rate * (SpeechBandPower(spectrum) - noisePower_);
}

double BackgroundNoise::VoicePower() const {
  return std::max(voicedPower_ - noisePower_, LeastVoiceShare * voicedPower_);
}

std::array<double, SpectrumBins> BackgroundNoise::RelativeSpectrum() const {
  std::array<double, SpectrumBins> relative{};
  if (VoiceHeard() && VoicePower() > 0)
    for (std::size_t k = 0; k < SpectrumBins; ++k) relative[k] = noise_[k] / VoicePower();
  return relative;
}

ReferenceInNoise::ReferenceInNoise(std::span<const PowerSpectrum> spectra) {
  const MelCepstra mel;
  bands_.reserve(spectra.size());
  for (const PowerSpectrum& spectrum : spectra) {
    bands_.push_back(mel.Bands(spectrum));
    voicePower_ += SpeechBandPower(spectrum);
  }
  if (!spectra.empty()) voicePower_ /= double(spectra.size());
}

std::vector<Cepstrum> ReferenceInNoise::Cepstra(
    const std::array<double, SpectrumBins>& relativeNoise) const {
  // The reciter's filters are linear: the background's energy in each band adds to the voice's.
  PowerSpectrum scaled{};
  for (std::size_t k = 0; k < SpectrumBins; ++k) scaled[k] = float(relativeNoise[k] * voicePower_);
  const BandEnergies added = MelCepstra().Bands(scaled);
  std::vector<Cepstrum> cepstra;
  cepstra.reserve(bands_.size());
  for (BandEnergies bands : bands_) {
    for (std::size_t b = 0; b < MelBands; ++b) bands[b] += added[b];
    cepstra.push_back(MelCepstra::CepstrumOf(bands));
  }
  NormaliseCepstra(cepstra);
  return cepstra;
}

}  // namespace nadrasil
