// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/wma/wma_encoder.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "content/clip_format.h"
#include "tools/wma/block_encoder.h"

namespace nadrasil::tools::wma {

// Rounds up after adding EncoderDelay, so the delayed copy of the last source sample still lands
// inside a block rather than being cut off.
int BlocksToCarry(std::size_t sampleCount) {
  return int((sampleCount + EncoderDelay + BlockSamples - 1) / BlockSamples);
}

std::vector<std::uint8_t> EncodeClip(std::span<const std::int16_t> pcm, int blocks) {
  if (blocks < 1)
    throw std::invalid_argument("a clip needs at least one block, not " + std::to_string(blocks));
  // Decoded sample r is source sample r - EncoderDelay; later source samples never come out.
  const std::size_t carried =
      std::min(pcm.size(), std::size_t(blocks) * BlockSamples - EncoderDelay);
  // Yields silence for negative indices, which is the lead-in before the source, and for indices
  // at or past `carried`, so samples the blocks can't deliver never reach any window.
  auto sourceAt = [&](long index) {
    return index >= 0 && std::size_t(index) < carried ? double(pcm[std::size_t(index)]) : 0.0;
  };
  std::vector<std::uint8_t> clip;
  clip = ClipHeader(blocks);
  // Reserving after the header is assigned keeps the header bytes and makes room for every block,
  // so the appends below don't reallocate.
  clip.reserve(ClipHeaderBytes + std::size_t(blocks) * BlockBytes);
  std::array<double, WindowSamples> window{};
  for (int block = 0; block < blocks; ++block) {
    // Block 0 starts at -EncoderDelay, so its window opens on silence, and successive windows
    // start BlockSamples apart.
    const long start = long(block) * BlockSamples - EncoderDelay;
    for (int n = 0; n < WindowSamples; ++n) window[n] = sourceAt(start + n);
    const auto bytes = EncodeBlock(window);
    clip.insert(clip.end(), bytes.begin(), bytes.end());
  }
  return clip;
}

std::vector<std::uint8_t> EncodeClip(std::span<const std::int16_t> pcm) {
  // Picks the block count that carries every sample.
  return EncodeClip(pcm, BlocksToCarry(pcm.size()));
}

}  // namespace nadrasil::tools::wma
