// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "content/verse_table.h"
#include "learning/sound_features.h"

namespace nadrasil {

// The reciter's voice, verse by verse, as the follower compares a learner with it: the voiced
// frames of each verse's span, normalised over the whole chapter. Made once per chapter.
struct ReferenceVerse {
  std::vector<Cepstrum> frames;
  std::vector<PowerSpectrum> spectra;  // the same frames' spectra, to try warps against
  std::vector<std::uint32_t> samples;  // each frame's middle, in the recitation's samples
  int secondHalf = 0;                  // the first frame of the second half-line
};

struct RecitationReference {
  std::vector<ReferenceVerse> verses;
};

// `clip` is the chapter's decoded recitation (8000 Hz mono), `lines` its verse lines in row
// order. A verse's second half-line begins after the longest pause in the middle of its span.
RecitationReference MakeReference(std::span<const std::int16_t> clip,
                                  const std::vector<VerseLine>& lines);

}  // namespace nadrasil
