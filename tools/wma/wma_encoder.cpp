// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/wma/wma_encoder.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "tools/wma/block_encoder.h"

namespace nadrasil::tools::wma {
namespace {

inline constexpr int HeaderBytes = 68;

class LittleEndianWriter {
 public:
  explicit LittleEndianWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Tag(const char (&tag)[5]) { out_.insert(out_.end(), tag, tag + 4); }
  void U16(std::uint32_t value) { Bytes(value, 2); }
  void U32(std::uint32_t value) { Bytes(value, 4); }

 private:
  void Bytes(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out_.push_back(std::uint8_t(value >> (8 * i)));
  }
  std::vector<std::uint8_t>& out_;
};

void WriteHeader(std::vector<std::uint8_t>& out, int blocks) {
  const std::uint32_t dataBytes = std::uint32_t(blocks) * BlockBytes;
  LittleEndianWriter w(out);
  w.Tag("RIFF");
  w.U32(HeaderBytes - 8 + dataBytes);
  w.Tag("WAVE");
  w.Tag("fmt ");
  w.U32(28);
  w.U16(0x0161);  // WMA v2
  w.U16(1);       // channels
  w.U32(8000);    // samples per second
  w.U32(1000);    // average bytes per second
  w.U16(BlockBytes);
  w.U16(16);  // bits per sample
  w.U16(10);  // extra format bytes follow
  w.U32(BlockSamples);
  w.U16(0);           // encode options: LSP envelope, no bit reservoir, fixed block length
  w.U32(BlockBytes);  // super block align
  w.Tag("fact");
  w.U32(4);
  w.U32(std::uint32_t(blocks) * BlockSamples);
  w.Tag("data");
  w.U32(dataBytes);
}

}  // namespace

int BlocksToCarry(std::size_t sampleCount) {
  return int((sampleCount + EncoderDelay + BlockSamples - 1) / BlockSamples);
}

std::vector<std::uint8_t> EncodeClip(std::span<const std::int16_t> pcm, int blocks) {
  if (blocks < 1)
    throw std::invalid_argument("a clip needs at least one block, not " + std::to_string(blocks));
  // Decoded sample r is source sample r - EncoderDelay; later source samples never come out.
  const std::size_t carried =
      std::min(pcm.size(), std::size_t(blocks) * BlockSamples - EncoderDelay);
  auto sourceAt = [&](long index) {
    return index >= 0 && std::size_t(index) < carried ? double(pcm[std::size_t(index)]) : 0.0;
  };
  std::vector<std::uint8_t> clip;
  clip.reserve(HeaderBytes + std::size_t(blocks) * BlockBytes);
  WriteHeader(clip, blocks);
  std::array<double, WindowSamples> window{};
  for (int block = 0; block < blocks; ++block) {
    const long start = long(block) * BlockSamples - EncoderDelay;
    for (int n = 0; n < WindowSamples; ++n) window[n] = sourceAt(start + n);
    const auto bytes = EncodeBlock(window);
    clip.insert(clip.end(), bytes.begin(), bytes.end());
  }
  return clip;
}

std::vector<std::uint8_t> EncodeClip(std::span<const std::int16_t> pcm) {
  return EncodeClip(pcm, BlocksToCarry(pcm.size()));
}

}  // namespace nadrasil::tools::wma
