// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace nadrasil {

// Short-time features of 8000 Hz mono speech: 25 ms windows every 10 ms.
inline constexpr int FeatureSampleRate = 8000;
inline constexpr int FrameLength = 200;
inline constexpr int FrameHop = 80;
inline constexpr int FramesPerSecond = FeatureSampleRate / FrameHop;
inline constexpr int FftLength = 256;
inline constexpr int SpectrumBins = FftLength / 2 + 1;
inline constexpr int MelBands = 24;
// c1..c8: c0, the loudness, says nothing of what is said; above c8 the cepstra follow the
// harmonics of a high voice more than its formants, and tell verses apart less well.
inline constexpr int Cepstra = 8;

using PowerSpectrum = std::array<float, SpectrumBins>;
using BandEnergies = std::array<float, MelBands>;  // linear, as the mel filters give them
using Cepstrum = std::array<float, Cepstra>;

// Cuts a stream of samples, however it arrives, into Hamming-windowed frames and their power
// spectra: frame k covers samples [80k, 80k + 200).
class SpectrumFramer {
 public:
  SpectrumFramer();
  ~SpectrumFramer();
  SpectrumFramer(const SpectrumFramer&) = delete;
  SpectrumFramer& operator=(const SpectrumFramer&) = delete;

  // Appends to `out` the spectrum of every frame completed by `samples`.
  void Push(std::span<const std::int16_t> samples, std::vector<PowerSpectrum>& out);

 private:
  struct Fft;
  std::unique_ptr<Fft> fft_;
  std::vector<float> window_;
  std::vector<float> pending_;  // samples not yet in a finished frame
};

std::vector<PowerSpectrum> PowerSpectraOf(std::span<const std::int16_t> samples);

// The frame's power over the speech band, in the spectrum's units.
double SpeechBandPower(const PowerSpectrum& spectrum);
// The same in dB, 0 dB for a full-scale sine.
float SpeechBandDb(const PowerSpectrum& spectrum);

// Mel-frequency cepstra, with a vocal-tract-length warp: a learner whose formants lie `warp`
// times higher than the reciter's is read through filters moved up by as much, so that the two
// give alike cepstra. The warp is linear up to a knee and bends to keep the band's top edge.
class MelCepstra {
 public:
  static constexpr double LeastWarp = 0.70, MostWarp = 1.45;

  explicit MelCepstra(double warp = 1.0);
  double Warp() const { return warp_; }
  Cepstrum Of(const PowerSpectrum& spectrum) const { return CepstrumOf(Bands(spectrum)); }
  BandEnergies Bands(const PowerSpectrum& spectrum) const;
  // The cepstrum of band energies, however they were come by.
  static Cepstrum CepstrumOf(const BandEnergies& bands);
  // The filter bank's weights, band by band, over the spectrum's bins.
  const std::array<std::array<float, SpectrumBins>, MelBands>& Filters() const { return filters_; }

 private:
  double warp_;
  std::array<std::array<float, SpectrumBins>, MelBands> filters_{};
};

// Mean and variance normalisation of a whole sequence, each coefficient to mean 0, variance 1.
void NormaliseCepstra(std::vector<Cepstrum>& cepstra);

// The same while the sound arrives: each coefficient's mean and variance are followed by an
// exponential average over about `seconds` of the frames given to Learn.
class RunningNormaliser {
 public:
  explicit RunningNormaliser(double seconds = 4.0);
  // Starts the averages from a sequence's own (the first seconds of speech).
  void Seed(std::span<const Cepstrum> cepstra);
  void Learn(const Cepstrum& cepstrum);
  Cepstrum Normalised(const Cepstrum& cepstrum) const;

 private:
  double rate_;
  bool seeded_ = false;
  std::array<double, Cepstra> mean_{}, variance_{};
};

}  // namespace nadrasil
