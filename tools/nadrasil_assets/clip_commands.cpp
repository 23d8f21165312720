// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/recitation_clip.h"
#include "tools/nadrasil_assets/commands.h"
#include "tools/wma/pcm_wav.h"
#include "tools/wma/wma_encoder.h"

namespace nadrasil::tools {
namespace {

// Clips are sampled at this rate only: encode refuses a WAV at any other rate and does not
// resample it.
inline constexpr int ClipSampleRate = 8000;

// Fails only when the file cannot be opened or a read error sets badbit; reaching end of file sets
// eofbit and failbit, which do not count as failure.
bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return static_cast<bool>(out);
}

// Prints "nadrasil-assets COMMAND: MESSAGE" and gives exit status 1.
int Fail(const char* command, const std::string& message) {
  std::fprintf(stderr, "nadrasil-assets %s: %s\n", command, message.c_str());
  return 1;
}

// Runs `convert` on the bytes of IN and writes its result to OUT; `convert` throws with a
// message about the input.
template <typename Convert>
int ConvertFile(const char* command, std::span<const std::string_view> args, Convert convert) {
  // Unlike check and follow, a wrong argument count here exits with 1 through Fail, not with 2.
  if (args.size() != 2) return Fail(command, "expects two arguments, IN and OUT");
  const std::string in(args[0]), out(args[1]);
  std::vector<std::uint8_t> bytes;
  if (!ReadWhole(in, bytes)) return Fail(command, in + " cannot be read");
  std::vector<std::uint8_t> result;
  try {
    // OUT is opened only after `convert` returns, so a refused input never creates or truncates
    // OUT.
    result = convert(bytes);
  } catch (const std::exception& error) {
    return Fail(command, in + ": " + error.what());
  }
  if (!WriteWhole(out, result)) return Fail(command, out + " cannot be written");
  return 0;
}

}  // namespace

int RunEncode(std::span<const std::string_view> args) {
  return ConvertFile("encode", args, [](const std::vector<std::uint8_t>& bytes) {
    const PcmWav wav = ReadPcmWav(bytes);
    // Checked after the WAV parses; a 16000 Hz file, for example, gives "IN: sampled at 16000 Hz,
    // not 8000 Hz" and exit status 1.
    if (wav.sampleRate != ClipSampleRate)
      throw WavError("sampled at " + std::to_string(wav.sampleRate) + " Hz, not 8000 Hz");
    if (wav.channels != 1) throw WavError(std::to_string(wav.channels) + " channels, not 1 (mono)");
    return wma::EncodeClip(wav.samples);
  });
}

int RunDecode(std::span<const std::string_view> args) {
  return ConvertFile("decode", args, [](const std::vector<std::uint8_t>& bytes) {
    const ClipDecoding decoding = DecodeClipBlocks(bytes);
    // Blocks that do not decode are reported by index and do not stop the conversion.
    for (int block : decoding.failedBlocks)
      std::fprintf(stderr, "nadrasil-assets decode: block %d does not decode; it is silence\n",
                   block);
    // The output WAV takes its rate and channel count from the decoded clip, not from
    // ClipSampleRate.
    return WritePcmWav(decoding.clip.samples, decoding.clip.sampleRate, decoding.clip.channels);
  });
}

}  // namespace nadrasil::tools
