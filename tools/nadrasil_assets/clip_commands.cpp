// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>
#include <vector>

#include "content/recitation_clip.h"
#include "tools/file_io/file_io.h"
#include "tools/nadrasil_assets/commands.h"
#include "tools/wma/pcm_wav.h"
#include "tools/wma/wma_encoder.h"

namespace nadrasil::tools {
namespace {

inline constexpr int ClipSampleRate = 8000;

// A conversion that cannot be done; the message says why, naming the input.
class Refusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

int Fail(const char* command, const std::string& message) {
  std::fprintf(stderr, "nadrasil-assets %s: %s\n", command, message.c_str());
  return 1;
}

// Reads IN whole, converts it with `convert` (which throws with a message about the input) and
// replaces OUT with the result. IN is read before OUT is touched, and OUT is replaced in one
// step, so the two may be the same file and a failure leaves OUT as it was.
template <typename Convert>
int ConvertFile(const char* command, std::span<const std::string_view> args, Convert convert) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: nadrasil-assets %s IN OUT\n", command);
    return 2;
  }
  const std::string in(args[0]), out(args[1]);
  try {
    const std::vector<std::uint8_t> bytes = ReadFileBounded(in, LargestToolInput);
    std::vector<std::uint8_t> result;
    try {
      result = convert(bytes);
    } catch (const std::exception& error) {
      return Fail(command, in + ": " + error.what() + "; " + out + " is left as it was");
    }
    WriteFileAtomically(out, result);
  } catch (const FileError& error) {
    return Fail(command, error.what());
  }
  return 0;
}

// "3, 17, 18, ..." for the first few of `blocks`.
std::string FirstBlocks(const std::vector<int>& blocks) {
  constexpr std::size_t Shown = 8;
  std::string text;
  for (std::size_t i = 0; i < blocks.size() && i < Shown; ++i)
    text += (i ? ", " : "") + std::to_string(blocks[i]);
  return blocks.size() > Shown ? text + ", ..." : text;
}

}  // namespace

int RunEncode(std::span<const std::string_view> args) {
  return ConvertFile("encode", args, [](const std::vector<std::uint8_t>& bytes) {
    const PcmWav wav = ReadPcmWav(bytes);
    if (wav.sampleRate != ClipSampleRate)
      throw Refusal("sampled at " + std::to_string(wav.sampleRate) + " Hz, not 8000 Hz");
    if (wav.channels != 1) throw Refusal(std::to_string(wav.channels) + " channels, not 1 (mono)");
    if (wav.samples.empty()) throw Refusal("its data chunk holds no samples; a clip needs sound");
    return wma::EncodeClip(wav.samples);
  });
}

int RunDecode(std::span<const std::string_view> args) {
  return ConvertFile("decode", args, [](const std::vector<std::uint8_t>& bytes) {
    const ClipDecoding decoding = DecodeClipBlocks(bytes);
    if (!decoding.failedBlocks.empty())
      throw Refusal(std::to_string(decoding.failedBlocks.size()) + " of its " +
                    std::to_string(decoding.clip.samples.size() / ClipBlockSamples) +
                    " blocks do not decode (blocks " + FirstBlocks(decoding.failedBlocks) + ")");
    return WritePcmWav(decoding.clip.samples, decoding.clip.sampleRate, decoding.clip.channels);
  });
}

}  // namespace nadrasil::tools
