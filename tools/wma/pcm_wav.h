// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace nadrasil::tools {

// A file that is not a 16-bit PCM WAV file we can read; the message says what is wrong
// ("not a RIFF WAVE file", "24-bit samples, not 16-bit").
class WavError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PcmWav {
  int sampleRate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // interleaved
};

// Reads a RIFF WAVE file of 16-bit integer PCM, skipping chunks other than "fmt " and "data".
PcmWav ReadPcmWav(std::span<const std::uint8_t> bytes);

// A canonical 44-byte-header RIFF WAVE file of 16-bit PCM.
std::vector<std::uint8_t> WritePcmWav(std::span<const std::int16_t> samples, int sampleRate,
                                      int channels);

}  // namespace nadrasil::tools
