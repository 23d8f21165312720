// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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

// The decoder's output, full scale at -1.0 and +1.0, as signed 16-bit samples, rounded to the
// nearest with halves away from zero: what lies past full scale saturates rather than wrapping
// round, and NaN and infinities are silence. `out` holds at least as many samples as `decoded`.
void SamplesToInt16(std::span<const float> decoded, std::span<std::int16_t> out);

// Decodes a RIFF WAVE file of WMA v2 blocks (the recitation layout) into exactly
// 512 x blocks samples. Throws ContentError for a file that does not follow the layout.
ClipDecoding DecodeClipBlocks(Bytes riffWave);
PcmClip DecodeClip(Bytes riffWave);

}  // namespace nadrasil
