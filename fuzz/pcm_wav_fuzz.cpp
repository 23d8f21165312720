// SPDX-License-Identifier: GPL-3.0-or-later
// The PCM WAV reader on any bytes; what it reads at 8000 Hz mono is encoded into a clip, which
// must then parse and decode whole: every block the encoder writes must be one the decoder takes.
#include "content/recitation_clip.h"
#include "fuzz/fuzz_check.h"
#include "tools/wma/pcm_wav.h"
#include "tools/wma/wma_encoder.h"

namespace {

// Encoding costs far more than reading; a few blocks' worth shows what a long recording would.
constexpr std::size_t MaxEncodedSamples = 2 * 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nadrasil;
  tools::PcmWav wav;
  try {
    wav = tools::ReadPcmWav({data, size});
  } catch (const tools::WavError&) {
    return 0;
  }
  NADRASIL_FUZZ_CHECK(wav.channels >= 1 && wav.samples.size() % std::size_t(wav.channels) == 0);
  if (wav.sampleRate != 8000 || wav.channels != 1 || wav.samples.empty() ||
      wav.samples.size() > MaxEncodedSamples)
    return 0;

  const std::vector<std::uint8_t> clip = tools::wma::EncodeClip(wav.samples);
  const int blocks = tools::wma::BlocksToCarry(wav.samples.size());
  NADRASIL_FUZZ_CHECK(ParseClip(clip).blocks == blocks);
  const ClipDecoding decoding = DecodeClipBlocks(clip);
  NADRASIL_FUZZ_CHECK(decoding.failedBlocks.empty());
  NADRASIL_FUZZ_CHECK(decoding.clip.samples.size() == std::size_t(blocks) * ClipBlockSamples);
  return 0;
}
