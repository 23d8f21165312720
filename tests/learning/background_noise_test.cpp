// SPDX-License-Identifier: GPL-3.0-or-later
// The learner's background measured on sounds of known level, and the reciter's voice made to
// sound as if heard through it.
#include "learning/background_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "learning/voice_activity.h"
#include "tests/support/synthetic_sound.h"

namespace nadrasil {
namespace {

// White noise of standard deviation `sigma`, and `voice` over it from `voiceFrom` on.
std::vector<std::int16_t> OverNoise(double seconds, double sigma,
                                    std::span<const std::int16_t> voice, std::size_t voiceFrom,
                                    unsigned seed = 5) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0, sigma);
  std::vector<std::int16_t> pcm(std::size_t(seconds * 8000));
  for (std::size_t n = 0; n < pcm.size(); ++n) {
    double sample = noise(random);
    if (n >= voiceFrom && n - voiceFrom < voice.size()) sample += voice[n - voiceFrom];
    pcm[n] = std::int16_t(std::lround(std::clamp(sample, -32768.0, 32767.0)));
  }
  return pcm;
}

BackgroundNoise Measured(std::span<const std::int16_t> pcm) {
  BackgroundNoise background;
  VoiceActivity activity;
  for (const PowerSpectrum& spectrum : PowerSpectraOf(pcm))
    background.Hear(spectrum, activity.Hear(spectrum), activity.FloorDb());
  return background;
}

TEST(BackgroundNoise, TellsTheVoiceFromItsBackground) {
  // A 1000 Hz tone of amplitude 6000 (power 6000^2 / 2) over white noise of deviation 300, whose
  // power falls 121 of the spectrum's 128 bins in the speech band: 10 log10(18e6 / 85078) dB.
  constexpr double ExpectedDb = 23.25;
  std::vector<std::int16_t> tone(16000);
  for (std::size_t n = 0; n < tone.size(); ++n)
    tone[n] = std::int16_t(std::lround(6000 * std::sin(2 * std::numbers::pi * 1000 * n / 8000)));
  for (const std::size_t lead : {std::size_t(8000), std::size_t(2000)}) {
    SCOPED_TRACE(lead);
    const BackgroundNoise background = Measured(OverNoise(4.0, 300, tone, lead));
    ASSERT_TRUE(background.VoiceHeard());
    EXPECT_NEAR(10 * std::log10(background.VoicePower() / background.NoisePower()), ExpectedDb,
                1.0);
    // The tone was voice, not background: the background stays flat around its frequency.
    const auto& noise = background.Spectrum();
    EXPECT_NEAR(noise[32] / noise[64], 1.0, 0.5);
  }
}

TEST(BackgroundNoise, ReciterInTheLearnersNoiseSoundsLikeTheLearner) {
  // The reciter's clean vowel, and the learner's: the same at half the level, a second into white
  // noise 10 dB or so below it. Frame by frame, the learner's cepstra lie nearer the reciter's
  // heard through that noise than the clean ones.
  const std::vector<std::int16_t> vowel = testing::SyntheticVowel(2.0);
  std::vector<std::int16_t> half(vowel.size());
  for (std::size_t n = 0; n < vowel.size(); ++n) half[n] = std::int16_t(vowel[n] / 2);
  for (const double sigma : {250.0, 600.0}) {
    SCOPED_TRACE(sigma);
    const std::vector<std::int16_t> heard = OverNoise(3.5, sigma, half, 8000);
    const BackgroundNoise background = Measured(heard);
    const std::vector<PowerSpectrum> reciter = PowerSpectraOf(vowel);
    const std::vector<PowerSpectrum> learnerAll = PowerSpectraOf(heard);
    const MelCepstra mel;
    std::vector<Cepstrum> learner;
    for (std::size_t i = 0; i < reciter.size(); ++i) learner.push_back(mel.Of(learnerAll[100 + i]));
    NormaliseCepstra(learner);

    const ReferenceInNoise reference(reciter);
    auto meanDistance = [&](const std::vector<Cepstrum>& frames) {
      double sum = 0;
      for (std::size_t i = 0; i < frames.size(); ++i)
        for (std::size_t c = 0; c < Cepstra; ++c)
          sum += (frames[i][c] - learner[i][c]) * (frames[i][c] - learner[i][c]);
      return sum / double(frames.size());
    };
    const double inNoise = meanDistance(reference.Cepstra(background.RelativeSpectrum()));
    const double clean = meanDistance(reference.Cepstra(std::array<double, SpectrumBins>{}));
    EXPECT_LT(inNoise, 0.55 * clean) << inNoise << " against " << clean;
  }
}

}  // namespace
}  // namespace nadrasil
