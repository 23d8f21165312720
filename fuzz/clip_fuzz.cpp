// SPDX-License-Identifier: GPL-3.0-or-later
// The clip parser and decoder on any bytes.
#include "content/recitation_clip.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nadrasil;
  try {
    // Either call may throw ContentError for bytes that are not a clip. That is expected; any
    // other exception escapes as a finding.
    const ClipDecoding decoding = DecodeClipBlocks({data, size});
    const ClipLayout layout = ParseClip({data, size});
    // The decoding must agree with the parsed layout: ClipBlockSamples per block, and no more
    // failures than blocks.
    NADRASIL_FUZZ_CHECK(decoding.clip.samples.size() ==
                        std::size_t(layout.blocks) * ClipBlockSamples);
    NADRASIL_FUZZ_CHECK(decoding.failedBlocks.size() <= std::size_t(layout.blocks));
  } catch (const ContentError&) {
  }
  return 0;
}
