// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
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

inline constexpr std::size_t ClipHeaderBytes = 68;
inline constexpr int ClipBlockBytes = 64;
inline constexpr int ClipBlockSamples = 512;

// What the header of a recitation clip says, once every field has been checked.
struct ClipLayout {
  int blocks = 0;       // 64-byte blocks of 512 samples each
  Bytes data;           // the data chunk: blocks x 64 bytes, within the file given
  Bytes decoderConfig;  // the 10 extra format bytes
};

// Checks the RIFF WAVE layout of a recitation clip field by field (tags, sizes against the file
// length, format values, whole blocks, the sample count). Throws ContentError naming the first
// field that is wrong, what it holds and what it should hold.
ClipLayout ParseClip(Bytes riffWave);

// A decoding and the blocks the decoder rejected (each of which decoded to silence).
struct ClipDecoding {
  PcmClip clip;
  std::vector<int> failedBlocks;
};

// Decodes a RIFF WAVE file of WMA v2 blocks (the recitation layout) into exactly
// 512 x blocks samples. Throws ContentError for a file that does not follow the layout.
ClipDecoding DecodeClipBlocks(Bytes riffWave);
PcmClip DecodeClip(Bytes riffWave);

}  // namespace nadrasil
