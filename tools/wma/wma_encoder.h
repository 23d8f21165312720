// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nadrasil::tools::wma {

// Decoding every block of a clip (none skipped) gives the source delayed by this many samples:
// the first block's window starts half a block before the source, so the source starts clean.
inline constexpr int EncoderDelay = 512;

// Blocks a clip needs to carry `sampleCount` source samples whole.
int BlocksToCarry(std::size_t sampleCount);

// A recitation clip (RIFF WAVE, WMA v2, 8000 Hz mono, 64-byte blocks of 512 samples) of
// 8000 Hz mono 16-bit samples, in exactly `blocks` blocks: source samples beyond what the blocks
// carry are dropped, missing ones are silence.
std::vector<std::uint8_t> EncodeClip(std::span<const std::int16_t> pcm, int blocks);

// As above, with as many blocks as the samples need.
std::vector<std::uint8_t> EncodeClip(std::span<const std::int16_t> pcm);

}  // namespace nadrasil::tools::wma
