// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "content/asset_id.h"
#include "content/content_error.h"

namespace nadrasil {

// A decoded recitation: 8000 Hz, one channel, signed 16-bit samples.
struct PcmClip {
  int sampleRate = 8000;
  int channels = 1;
  std::vector<std::int16_t> samples;
};

// Decodes a RIFF WAVE file of WMA v2 blocks (the recitation layout) into exactly
// 512 x blocks samples. Throws ContentError for a file that does not follow the layout.
PcmClip DecodeClip(Bytes riffWave);

}  // namespace nadrasil
