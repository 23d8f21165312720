// SPDX-License-Identifier: GPL-3.0-or-later
// The block decoder behind a header made right: the input's bytes after a clip header (all of them
// for an input shorter than one) become whole 64-byte blocks, zero-padded to at least one, behind
// the header such a clip has. So every input reaches the decoder, which must then never refuse
// the clip as a whole.
#include <algorithm>
#include <vector>

#include "content/clip_format.h"
#include "content/recitation_clip.h"
#include "fuzz/fuzz_check.h"

namespace {

// Blocks stand alone, so a few show everything one block can do to the next.
constexpr std::size_t MaxBlocks = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nadrasil;
  const std::size_t skip = size >= ClipHeaderBytes ? ClipHeaderBytes : 0;
  const std::size_t blocks = std::clamp<std::size_t>((size - skip) / ClipBlockBytes, 1, MaxBlocks);
  std::vector<std::uint8_t> clip = ClipHeader(int(blocks));
  clip.resize(ClipHeaderBytes + blocks * ClipBlockBytes, 0);
  std::copy_n(data + skip, std::min(size - skip, blocks * ClipBlockBytes),
              clip.begin() + std::ptrdiff_t(ClipHeaderBytes));

  const ClipDecoding decoding = DecodeClipBlocks(clip);  // throws only on a fault of ours
  NADRASIL_FUZZ_CHECK(decoding.clip.samples.size() == blocks * ClipBlockSamples);
  NADRASIL_FUZZ_CHECK(decoding.failedBlocks.size() <= blocks);
  return 0;
}
