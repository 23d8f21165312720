// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "content/asset_id.h"
#include "content/content_error.h"

namespace nadrasil {

// Every recitation clip has one format: a RIFF WAVE file of WMA v2 sound, mono, 8000 Hz,
// 8000 bit/s, in 64-byte blocks of 512 samples, with the LSP envelope and no bit reservoir.
inline constexpr int ClipSampleRate = 8000;
inline constexpr int ClipChannels = 1;
inline constexpr int ClipBytesPerSecond = 1000;
inline constexpr int ClipBlockBytes = 64;
inline constexpr int ClipBlockSamples = 512;
inline constexpr std::size_t ClipHeaderBytes = 68;
inline constexpr std::size_t ClipDecoderConfigBytes = 10;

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

// The 68-byte header of a clip of `blocks` blocks, from the same table ParseClip checks against.
std::vector<std::uint8_t> ClipHeader(int blocks);

}  // namespace nadrasil
