// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/verse_align/loudness.h"

#include <algorithm>
#include <cmath>

namespace nadrasil::tools {
namespace {

// The voice must stand this far above the background for anything to count as speech; a
// recording that never does is one long pause.
constexpr double LeastVoiceOverFloorDb = 10;
// Quiet means within this share of the way from the background up to the voice: well below the
// voice, so a soft consonant still counts as speech, well above the background's own wobble.
constexpr double QuietShare = 0.4;
// ... and at least this far below the voice. Over a silent background (a clean recording, coded
// silence) the share alone would count a syllable's faint smear before and after it as speech:
// the coder spreads each sound over its 128 ms window.
constexpr double QuietBelowVoiceDb = 25;

// A steady background's 10 ms frames stray this far above its 5th percentile only by chance:
// white noise's frames spread by 0.7 dB.
constexpr double BackgroundWobbleDb = 3;
// ... and a sound this far below the voice is nothing a listener would miss: over a silent
// background, where the floor is no guide, this is where a verse's sound ends.
constexpr double FaintestSoundBelowVoiceDb = 50;

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  const auto at = values.begin() + std::ptrdiff_t(share * double(values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

}  // namespace

Loudness::Loudness(std::span<const std::int16_t> samples) {
  for (std::size_t start = 0; start < samples.size(); start += FrameSamples) {
    const std::size_t end = std::min(samples.size(), start + FrameSamples);
    double energy = 0;
    for (std::size_t i = start; i < end; ++i) energy += double(samples[i]) * samples[i];
    frameDb_.push_back(10 * std::log10(1 + energy / double(end - start)));
  }
  floorDb_ = Percentile(frameDb_, 0.05);
  std::vector<double> voiced;
  for (double db : frameDb_)
    if (db >= floorDb_ + LeastVoiceOverFloorDb) voiced.push_back(db);
  speechDb_ = voiced.empty() ? floorDb_ : Percentile(voiced, 0.9);
  quietBelowDb_ = voiced.empty() ? HUGE_VAL
                                 : std::max(floorDb_ + QuietShare * (speechDb_ - floorDb_),
                                            speechDb_ - QuietBelowVoiceDb);
  backgroundBelowDb_ = voiced.empty() ? HUGE_VAL
                                      : std::max(floorDb_ + BackgroundWobbleDb,
                                                 speechDb_ - FaintestSoundBelowVoiceDb);
}

bool Loudness::AllQuiet(int first, int last) const {
  first = std::max(first, 0);
  last = std::min(last, FrameCount() - 1);
  for (int frame = first; frame <= last; ++frame)
    if (!IsQuiet(frame)) return false;
  return true;
}

}  // namespace nadrasil::tools
