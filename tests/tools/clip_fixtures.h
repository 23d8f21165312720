// SPDX-License-Identifier: GPL-3.0-or-later
// Recitation clips made in the test, as long as a chapter's: a short sung vowel, then silence.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "content/clip_format.h"
#include "tests/support/synthetic_sound.h"
#include "tools/wma/wma_encoder.h"

namespace nadrasil::tools::testing {

// `blocks` blocks: a fifth of a second of a vowel at `peak`, then the encoder's block of silence
// over and over. Blocks stand alone, so repeating one is a clip like any other, and it saves
// encoding the silence block by block.
inline std::vector<std::uint8_t> FixtureClip(int blocks, double peak = 9000) {
  constexpr int Sounding = 8;  // the vowel, the encoder's delay and silence after it
  const std::vector<std::uint8_t> sounding =
      wma::EncodeClip(nadrasil::testing::SyntheticVowel(0.2, peak), Sounding);
  const std::vector<std::uint8_t> silence(sounding.end() - ClipBlockBytes, sounding.end());
  std::vector<std::uint8_t> clip = ClipHeader(blocks);
  clip.insert(clip.end(), sounding.begin() + ClipHeaderBytes,
              sounding.begin() + ClipHeaderBytes + std::min(blocks, Sounding) * ClipBlockBytes);
  for (int block = Sounding; block < blocks; ++block)
    clip.insert(clip.end(), silence.begin(), silence.end());
  return clip;
}

}  // namespace nadrasil::tools::testing
