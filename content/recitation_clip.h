// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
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
std::int16_t SampleToInt16(float sample);

// Decodes a RIFF WAVE file of WMA v2 blocks (the recitation layout) into exactly
// 512 x blocks samples. Throws ContentError for a file that does not follow the layout.
ClipDecoding DecodeClipBlocks(Bytes riffWave);
PcmClip DecodeClip(Bytes riffWave);

}  // namespace nadrasil
