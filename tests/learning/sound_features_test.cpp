// SPDX-License-Identifier: GPL-3.0-or-later
// Speech features on sounds whose spectra are known: pure tones at known levels and pitches.
#include "learning/sound_features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace nadrasil {
namespace {

std::vector<std::int16_t> Tone(double hz, double amplitude, double seconds = 0.5) {
  std::vector<std::int16_t> pcm(std::size_t(seconds * 8000));
  for (std::size_t n = 0; n < pcm.size(); ++n)
    pcm[n] = std::int16_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * n / 8000)));
  return pcm;
}

std::size_t LoudestBin(const PowerSpectrum& spectrum) {
  return std::size_t(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
}

// The mel band that takes most of a tone's energy.
std::size_t LoudestBand(const MelCepstra& cepstra, const PowerSpectrum& spectrum) {
  std::array<double, MelBands> energy{};
  for (std::size_t band = 0; band < MelBands; ++band)
    for (std::size_t k = 0; k < SpectrumBins; ++k)
      energy[band] += cepstra.Filters()[band][k] * spectrum[k];
  return std::size_t(std::max_element(energy.begin(), energy.end()) - energy.begin());
}

TEST(SoundFeatures, FramesEvery10MsOf25MsWhateverTheChunks) {
  const std::vector<std::int16_t> tone = Tone(440, 8000, 1.0);
  const std::vector<PowerSpectrum> whole = PowerSpectraOf(tone);
  EXPECT_EQ(whole.size(), std::size_t(1 + (8000 - 200) / 80));  // 98 whole frames

  SpectrumFramer framer;
  std::vector<PowerSpectrum> pieces;
  for (std::size_t start = 0; start < tone.size(); start += 37)
    framer.Push(std::span(tone).subspan(start, std::min<std::size_t>(37, tone.size() - start)),
                pieces);
  ASSERT_EQ(pieces.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(pieces[i], whole[i]) << "frame " << i;
}

TEST(SoundFeatures, ToneLandsInItsBinAtItsLevel) {
  struct Case {
    double hz, amplitude;
    std::size_t bin;  // hz / 31.25, the 256-point FFT's spacing at 8000 Hz
    float db;         // 20 log10(amplitude / 32767)
  };
  for (const Case& c : {Case{1000, 32767, 32, 0.0f}, Case{1000, 16384, 32, -6.02f},
                        Case{500, 3277, 16, -20.0f}, Case{2500, 328, 80, -40.0f}}) {
    SCOPED_TRACE(c.hz);
    const PowerSpectrum spectrum = PowerSpectraOf(Tone(c.hz, c.amplitude))[10];
    EXPECT_EQ(LoudestBin(spectrum), c.bin);
    EXPECT_NEAR(SpeechBandDb(spectrum), c.db, 0.2);
  }
  EXPECT_LT(SpeechBandDb(PowerSpectraOf(std::vector<std::int16_t>(4000))[10]), -100);
}

TEST(SoundFeatures, CepstraIgnoreLoudness) {
  // A buzz of 40 harmonics of 100 Hz, at two levels 12 dB apart, both far above the 16-bit
  // rounding noise.
  auto buzz = [](double amplitude) {
    std::vector<std::int16_t> pcm(4000);
    for (std::size_t n = 0; n < pcm.size(); ++n) {
      double sample = 0;
      for (int h = 1; h <= 38; ++h)
        sample += std::sin(2 * std::numbers::pi * 100 * h * n / 8000) / h;
      pcm[n] = std::int16_t(std::lround(amplitude * sample / 2.5));
    }
    return pcm;
  };
  const MelCepstra mel;
  const Cepstrum loud = mel.Of(PowerSpectraOf(buzz(16000))[5]);
  const Cepstrum soft = mel.Of(PowerSpectraOf(buzz(4000))[5]);
  for (std::size_t c = 0; c < Cepstra; ++c) EXPECT_NEAR(loud[c], soft[c], 0.02) << "c" << c + 1;
}

// A voice whose formants lie 1.2 times higher, read with a warp of 1.2, falls in the bands the
// reciter's falls in with none; without the warp it falls elsewhere.
TEST(SoundFeatures, WarpMovesTheFiltersWithTheVoice) {
  for (double hz : {400.0, 1000.0, 2000.0}) {
    SCOPED_TRACE(hz);
    const std::size_t reciter = LoudestBand(MelCepstra(1.0), PowerSpectraOf(Tone(hz, 8000))[5]);
    const PowerSpectrum higher = PowerSpectraOf(Tone(hz * 1.2, 8000))[5];
    EXPECT_EQ(LoudestBand(MelCepstra(1.2), higher), reciter);
    EXPECT_GT(LoudestBand(MelCepstra(1.0), higher), reciter);
    const PowerSpectrum lower = PowerSpectraOf(Tone(hz * 0.8, 8000))[5];
    EXPECT_EQ(LoudestBand(MelCepstra(0.8), lower), reciter);
  }
  EXPECT_EQ(MelCepstra(5.0).Warp(), MelCepstra::MostWarp);
  EXPECT_EQ(MelCepstra(0.1).Warp(), MelCepstra::LeastWarp);
}

TEST(SoundFeatures, NormalisedToMeanZeroVarianceOne) {
  std::mt19937 random(7);
  std::normal_distribution<float> noise(3.0f, 2.5f);
  std::vector<Cepstrum> cepstra(500);
  for (Cepstrum& cepstrum : cepstra)
    for (float& value : cepstrum) value = noise(random);
  NormaliseCepstra(cepstra);
  for (std::size_t c = 0; c < Cepstra; ++c) {
    double sum = 0, squares = 0;
    for (const Cepstrum& cepstrum : cepstra)
      sum += cepstrum[c], squares += cepstrum[c] * cepstrum[c];
    EXPECT_NEAR(sum / 500, 0, 1e-4);
    EXPECT_NEAR(squares / 500, 1, 1e-3);
  }

  // The running form forgets: after ten seconds of a voice shifted by +4, its frames read near 0.
  RunningNormaliser running(2.0);
  running.Seed(cepstra);
  Cepstrum shifted{};
  for (int frame = 0; frame < 10 * FramesPerSecond; ++frame) {
    for (float& value : shifted) value = 4 + noise(random) * 0.1f;
    running.Learn(shifted);
  }
  for (float value : running.Normalised(shifted)) EXPECT_NEAR(value, 0, 1.0);
}

}  // namespace
}  // namespace nadrasil
