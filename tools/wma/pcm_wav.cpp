// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/wma/pcm_wav.h"

#include <optional>
#include <string>
#include <string_view>

#include "content/byte_reader.h"
#include "content/byte_writer.h"

namespace nadrasil::tools {
namespace {

inline constexpr std::uint16_t PcmFormat = 1;
// Extensible files take their real tag from the sub-format in ReadFormat, so only tag 1 passes
// ReadPcmWav's format check.
inline constexpr std::uint16_t ExtensibleFormat = 0xFFFE;

// Reads an unsigned field of `count` bytes at offset `at`; the callers here use 2 or 4.
std::uint32_t ReadLe(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  return ByteReader(bytes).Unsigned(at, std::size_t(count));
}

// Views four bytes as a chunk tag; callers first check that they exist (size of at least 12 for
// the header, at + 8 within the buffer in the chunk loop).
std::string_view TagAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  return {reinterpret_cast<const char*>(bytes.data() + at), 4};
}

struct Format {
  std::uint16_t tag;
  int channels;
  int sampleRate;
  int bitsPerSample;
};

// Fields sit at fixed offsets: tag at 0, channels at 2, sample rate at 4, bits per sample at 14;
// byte rate and block align are skipped.
Format ReadFormat(std::span<const std::uint8_t> chunk) {
  if (chunk.size() < 16)
    throw WavError("fmt chunk of " + std::to_string(chunk.size()) + " bytes, too short");
  Format format{std::uint16_t(ReadLe(chunk, 0, 2)), int(ReadLe(chunk, 2, 2)),
                int(ReadLe(chunk, 4, 4)), int(ReadLe(chunk, 14, 2))};
  // WAVE_FORMAT_EXTENSIBLE names its real format in the first two bytes of the sub-format GUID.
  if (format.tag == ExtensibleFormat && chunk.size() >= 26)
    format.tag = std::uint16_t(ReadLe(chunk, 24, 2));
  return format;
}

}  // namespace

PcmWav ReadPcmWav(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || TagAt(bytes, 0) != "RIFF" || TagAt(bytes, 8) != "WAVE")
    throw WavError("not a RIFF WAVE file");
  std::optional<Format> format;
  std::optional<std::span<const std::uint8_t>> data;
  // Each chunk is an 8-byte header (tag, 32-bit size) and a body; a later fmt or data chunk
  // replaces an earlier one, and a tail shorter than 8 bytes is ignored.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string_view tag = TagAt(bytes, at);
    const std::uint64_t size = ReadLe(bytes, at + 4, 4);
    // Comparing with the bytes left, rather than adding to `at`, cannot overflow; the loop
    // condition keeps the subtraction non-negative.
    if (size > bytes.size() - at - 8)
      throw WavError("\"" + std::string(tag) + "\" chunk claims " + std::to_string(size) +
                     " bytes but only " + std::to_string(bytes.size() - at - 8) + " follow");
    const auto chunk = bytes.subspan(at + 8, std::size_t(size));
    if (tag == "fmt ") format = ReadFormat(chunk);
    if (tag == "data") data = chunk;
    // For example, a 3-byte chunk advances `at` by 8 + 3 + 1 = 12.
    at += 8 + std::size_t(size) + (size & 1);  // chunks are padded to even sizes
  }
  if (!format) throw WavError("no fmt chunk");
  if (!data) throw WavError("no data chunk");
  if (format->tag != PcmFormat)
    throw WavError("sample format " + std::to_string(format->tag) + ", not integer PCM (1)");
  if (format->bitsPerSample != 16)
    throw WavError(std::to_string(format->bitsPerSample) + "-bit samples, not 16-bit");
  if (format->channels < 1) throw WavError("no channels");
  // One 16-bit sample per channel: stereo frames are 4 bytes, so a 10-byte data chunk is rejected.
  const std::size_t frameBytes = 2 * std::size_t(format->channels);
  if (data->size() % frameBytes != 0)
    throw WavError("data chunk of " + std::to_string(data->size()) +
                   " bytes is not whole frames of " + std::to_string(frameBytes) + " bytes");
  // Samples stay interleaved; casting the unsigned field to int16_t turns 0xFFFF into -1.
  PcmWav wav{format->sampleRate, format->channels, std::vector<std::int16_t>(data->size() / 2)};
  for (std::size_t i = 0; i < wav.samples.size(); ++i)
    wav.samples[i] = std::int16_t(ReadLe(*data, 2 * i, 2));
  return wav;
}

std::vector<std::uint8_t> WritePcmWav(std::span<const std::int16_t> samples, int sampleRate,
                                      int channels) {
  const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  ByteWriter writer(out);
  auto tag = [&](std::string_view text) { writer.Text(text); };
  auto le = [&](std::uint32_t value, int count) { writer.Unsigned(value, count); };
  tag("RIFF");
  // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
  le(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  le(16, 4);
  le(PcmFormat, 2);
  le(std::uint32_t(channels), 2);
  le(std::uint32_t(sampleRate), 4);
  // Byte rate is rate x channels x 2; 8000 Hz mono gives 16000.
  le(std::uint32_t(sampleRate * channels * 2), 4);
  le(std::uint32_t(channels * 2), 2);
  le(16, 2);
  tag("data");
  le(dataBytes, 4);
  for (std::int16_t sample : samples) le(std::uint16_t(sample), 2);
  return out;
}

}  // namespace nadrasil::tools
