// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <vector>

#include "learning/recitation_reference.h"
#include "learning/sound_features.h"

namespace nadrasil {

// A learner's vocal-tract-length warp, chosen on the first seconds of their voice (its voiced
// frames' spectra): the warp, among MelCepstra's range in steps of 0.05, under which those
// frames, normalised on their own, align best with the start of some verse of the reciter
// (`verses`, each verse's normalised frames).
double ChooseWarp(std::span<const PowerSpectrum> learner,
                  const std::vector<std::span<const Cepstrum>>& verses);

// The mean frame distance of the best alignment of `learner` with a stretch of `verse` that
// begins at its start, each learner frame matched once and the verse advancing 0 to 2 frames a
// learner frame.
double StartAlignmentCost(std::span<const Cepstrum> learner, std::span<const Cepstrum> verse);

// The distance between two normalised frames.
inline float FrameDistance(const Cepstrum& a, const Cepstrum& b) {
  float sum = 0;
  for (std::size_t c = 0; c < Cepstra; ++c) sum += (a[c] - b[c]) * (a[c] - b[c]);
  return sum;
}

}  // namespace nadrasil
