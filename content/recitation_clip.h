// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "content/asset_id.h"
#include "content/clip_format.h"
#include "content/content_error.h"

namespace nadrasil {

// A decoded recitation: 8000 Hz, one channel, signed 16-bit samples.
struct PcmClip {
  int sampleRate = ClipSampleRate;
  int channels = ClipChannels;
  std::vector<std::int16_t> samples;
};

// A decoding and the blocks the decoder rejected (each of which decoded to silence).
struct ClipDecoding {
  PcmClip clip;
  std::vector<int> failedBlocks;
};

// One sample of the decoder's output, full scale at -1.0 and +1.0, as a signed 16-bit sample:
// what lies past full scale saturates rather than wrapping round, and NaN is silence.
//
// float x 32768 is exact in a double, and so is adding +-0.5 to it, so truncating the sum rounds
// halves away from zero exactly as lround would. Written as selects rather than branches or
// library calls, the decoder's output loop becomes vector code: the sign of a sound wave is as
// good as random to a branch predictor.
inline std::int16_t SampleToInt16(float sample) {
  const bool finite = std::abs(sample) <= std::numeric_limits<float>::max();  // false for NaN
  const double scaled = finite ? double(sample) * 32768.0 : 0.0;
  const double clamped = std::min(std::max(scaled, -32768.0), 32767.0);
  return std::int16_t(int(clamped + std::copysign(0.5, clamped)));
}

// Decodes a RIFF WAVE file of WMA v2 blocks (the recitation layout) into exactly
// 512 x blocks samples. Throws ContentError for a file that does not follow the layout.
ClipDecoding DecodeClipBlocks(Bytes riffWave);
PcmClip DecodeClip(Bytes riffWave);

}  // namespace nadrasil
