// SPDX-License-Identifier: GPL-3.0-or-later
// Voice told from steady noise on a tone of known level fading at a known rate.
#include "learning/voice_activity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace nadrasil {
namespace {

// Half a second of white noise (deviation `sigma`), then over it a 1000 Hz tone at -12.25 dB (an
// amplitude of 8000) for a second, fading by 30 dB a second until it is gone, then noise alone,
// but for a crackle of 40 ms at 4.5 s, 5 dB louder: too faint to be a voice of its own.
std::vector<std::int16_t> FadingTone(double sigma) {
  std::mt19937 random(3);
  std::normal_distribution<double> noise(0, sigma);
  std::vector<std::int16_t> pcm(8000 * 6);
  for (std::size_t n = 0; n < pcm.size(); ++n) {
    const double t = double(n) / 8000;
    const double level = t < 0.5 ? 0 : t < 1.5 ? 1 : std::pow(10, -30 * (t - 1.5) / 20);
    const double tone = 8000 * level * std::sin(2 * std::numbers::pi * 1000 * t);
    const double crackle = t >= 4.5 && t < 4.54 ? 1.8 : 1;
    pcm[n] =
        std::int16_t(std::lround(std::clamp(tone + crackle * noise(random), -32768.0, 32767.0)));
  }
  return pcm;
}

// When the voice was last heard, in seconds at the frames' middles, by SinceVoice.
TEST(VoiceActivity, TheVoiceIsHeardFadingIntoTheNoise) {
  struct Case {
    double sigma;
    double end;  // seconds after the fade's start
  };
  // White noise of deviation 800 lies at -29.5 dB over the speech band (121 of 128 bins): the
  // tone is heard until it sinks to about the noise, 17 dB down its fade. Below deviation 10 the
  // quietest voice, -55 dB, is the limit: 43 dB down.
  for (const Case& test : {Case{800, 17.25 / 30}, Case{10, 42.75 / 30}}) {
    SCOPED_TRACE(test.sigma);
    VoiceActivity activity;
    double lastHeard = -1;
    int longest = 0;
    std::size_t k = 0;
    for (const PowerSpectrum& spectrum : PowerSpectraOf(FadingTone(test.sigma))) {
      activity.Hear(spectrum);
      if (activity.SinceVoice() == 0) lastHeard = (80.0 * double(k) + 100) / 8000;
      longest = std::max(longest, activity.SinceVoice());
      ++k;
    }
    EXPECT_NEAR(lastHeard - 1.5, test.end, 0.1);
    // The noise after it, crackle and all, never passes for the voice: the count runs on.
    EXPECT_EQ(longest, activity.SinceVoice());
    EXPECT_GT(activity.SinceVoice(), 3 * FramesPerSecond);
  }
}

}  // namespace
}  // namespace nadrasil
