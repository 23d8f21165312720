// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "content/content_store.h"
#include "content/recitation_clip.h"
#include "tools/asset_check/chapter_figures.h"

namespace nadrasil {
namespace {

using Clip = std::vector<std::uint8_t>;

Clip ShippedClip(int chapter) {
  const Bytes bytes = ContentStore().ClipOf(chapter);
  return {bytes.begin(), bytes.end()};
}

void PutLe(Clip& clip, std::size_t offset, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) clip[offset + i] = std::uint8_t(value >> (8 * i));
}

// The first `blocks` blocks of a clip, with a header that says so.
Clip FirstBlocks(const Clip& clip, int blocks) {
  Clip shorter(clip.begin(),
               clip.begin() + ClipHeaderBytes + std::ptrdiff_t(blocks) * ClipBlockBytes);
  PutLe(shorter, 4, std::uint32_t(shorter.size() - 8), 4);
  PutLe(shorter, 56, std::uint32_t(blocks * ClipBlockSamples), 4);
  PutLe(shorter, 64, std::uint32_t(blocks * ClipBlockBytes), 4);
  return shorter;
}

std::string RejectionOf(const Clip& clip) {
  try {
    DecodeClip(clip);
  } catch (const ContentError& error) {
    return error.what();
  }
  return "(accepted)";
}

double Rms(std::span<const std::int16_t> samples) {
  double sum = 0;
  for (std::int16_t s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// libavcodec reports every rejected block on stderr; the fuzzing below makes thousands.
class QuietDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    level_ = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
  }
  void TearDown() override { av_log_set_level(level_); }
  int level_ = 0;
};

// ---- Layout ---------------------------------------------------------------------------------

struct BrokenClip {
  std::string name;
  std::function<void(Clip&)> breakIt;
  std::string message;  // part of the ContentError's text
};

class BrokenLayout : public ::testing::TestWithParam<BrokenClip> {};

TEST_P(BrokenLayout, IsRejectedNamingTheFieldAndBothValues) {
  Clip clip = ShippedClip(17);
  GetParam().breakIt(clip);
  EXPECT_NE(RejectionOf(clip).find(GetParam().message), std::string::npos) << RejectionOf(clip);
}

// Chapter 17: 9,028 bytes, 140 blocks.
INSTANTIATE_TEST_SUITE_P(
    EveryField, BrokenLayout,
    ::testing::Values(
        BrokenClip{"RiffTag", [](Clip& c) { c[3] = 'X'; },
                   "RIFF chunk id at offset 0 is \"RIFX\", expected \"RIFF\""},
        BrokenClip{"RiffSize", [](Clip& c) { PutLe(c, 4, 9021, 4); },
                   "RIFF size at offset 4 is 9021, expected 9020"},
        BrokenClip{"FormType", [](Clip& c) { c[8] = 0; },
                   "form type at offset 8 is \"\\x00AVE\", expected \"WAVE\""},
        BrokenClip{"FmtTag", [](Clip& c) { c[15] = '_'; },
                   "format chunk id at offset 12 is \"fmt_\""},
        BrokenClip{"FmtSize", [](Clip& c) { PutLe(c, 16, 16, 4); },
                   "format chunk size at offset 16 is 16, expected 28"},
        BrokenClip{"FormatTag", [](Clip& c) { PutLe(c, 20, 0x0160, 2); },
                   "format tag at offset 20 is 352, expected 353"},
        BrokenClip{"Channels", [](Clip& c) { PutLe(c, 22, 2, 2); },
                   "channel count at offset 22 is 2, expected 1"},
        BrokenClip{"SampleRate", [](Clip& c) { PutLe(c, 24, 16000, 4); },
                   "samples per second at offset 24 is 16000, expected 8000"},
        BrokenClip{"ByteRate", [](Clip& c) { PutLe(c, 28, 750, 4); },
                   "average bytes per second at offset 28 is 750, expected 1000"},
        BrokenClip{"BlockAlign", [](Clip& c) { PutLe(c, 32, 128, 2); },
                   "block align at offset 32 is 128, expected 64"},
        BrokenClip{"BitsPerSample", [](Clip& c) { PutLe(c, 34, 8, 2); },
                   "bits per sample at offset 34 is 8, expected 16"},
        BrokenClip{"ExtraSize", [](Clip& c) { PutLe(c, 36, 6, 2); },
                   "extra format size at offset 36 is 6, expected 10"},
        BrokenClip{"SamplesPerBlock", [](Clip& c) { PutLe(c, 38, 1024, 4); },
                   "samples per block at offset 38 is 1024, expected 512"},
        BrokenClip{"EncodeOptions", [](Clip& c) { PutLe(c, 42, 1, 2); },
                   "encode options at offset 42 is 1, expected 0"},
        BrokenClip{"SuperBlockAlign", [](Clip& c) { PutLe(c, 44, 128, 4); },
                   "super block align at offset 44 is 128, expected 64"},
        BrokenClip{"FactTag", [](Clip& c) { c[48] = 'F'; },
                   "fact chunk id at offset 48 is \"Fact\", expected \"fact\""},
        BrokenClip{"FactSize", [](Clip& c) { PutLe(c, 52, 8, 4); },
                   "fact chunk size at offset 52 is 8, expected 4"},
        BrokenClip{"SampleCount", [](Clip& c) { PutLe(c, 56, 71168, 4); },
                   "sample count at offset 56 is 71168, expected 71680 (512 x 140 blocks)"},
        BrokenClip{"DataTag", [](Clip& c) { c[63] = 'A'; },
                   "data chunk id at offset 60 is \"datA\", expected \"data\""},
        BrokenClip{"DataSizeDisagrees", [](Clip& c) { PutLe(c, 64, 9024, 4); },
                   "data chunk size at offset 64 is 9024, expected 8960"},
        BrokenClip{"CutShort", [](Clip& c) { c.resize(c.size() - 10); },
                   "RIFF size at offset 4 is 9020, expected 9010"},
        BrokenClip{"CutShortWithSizesFixed",
                   [](Clip& c) {
                     c.resize(c.size() - 10);
                     PutLe(c, 4, std::uint32_t(c.size() - 8), 4);
                   },
                   "data chunk size at offset 64 is 8960, expected 8950"},
        BrokenClip{"NotWholeBlocks",
                   [](Clip& c) {
                     c.resize(c.size() + 10);
                     PutLe(c, 4, std::uint32_t(c.size() - 8), 4);
                     PutLe(c, 64, std::uint32_t(c.size() - 68), 4);
                   },
                   "data chunk size at offset 64 is 8970, expected a non-zero multiple of 64"},
        BrokenClip{"NoBlocks",
                   [](Clip& c) {
                     c.resize(68);
                     PutLe(c, 4, 60, 4);
                     PutLe(c, 56, 0, 4);
                     PutLe(c, 64, 0, 4);
                   },
                   "data chunk size at offset 64 is 0, expected a non-zero multiple of 64"},
        BrokenClip{"HeaderCutShort", [](Clip& c) { c.resize(40); },
                   "file is 40 bytes long, shorter than its 68-byte header"},
        BrokenClip{"Empty", [](Clip& c) { c.clear(); }, "file is 0 bytes long"}),
    [](const ::testing::TestParamInfo<BrokenClip>& info) { return info.param.name; });

TEST(ClipLayout, ParsesTheHeaderOfAShippedClip) {
  const Clip clip = ShippedClip(17);
  const ClipLayout layout = ParseClip(clip);
  EXPECT_EQ(layout.blocks, 140);
  EXPECT_EQ(layout.data.data(), clip.data() + 68);
  EXPECT_EQ(layout.data.size(), 8960u);
  EXPECT_EQ(layout.decoderConfig.data(), clip.data() + 38);
  EXPECT_EQ(layout.decoderConfig.size(), 10u);
}

// ---- Shipped clips --------------------------------------------------------------------------

TEST(ShippedClips, EachDecodesToItsSampleCountWithoutDecoderErrors) {
  for (const tools::ChapterFigures& figures : tools::Figures) {
    SCOPED_TRACE("chapter " + std::to_string(figures.chapter));
    const Clip clip = ShippedClip(figures.chapter);
    const ClipDecoding decoding = DecodeClipBlocks(clip);
    EXPECT_TRUE(decoding.failedBlocks.empty());
    EXPECT_EQ(decoding.clip.samples.size(), std::size_t(figures.clipBlocks) * 512);
    // The fact chunk promises exactly what decoding gives.
    const std::uint32_t factCount =
        clip[56] | clip[57] << 8 | clip[58] << 16 | std::uint32_t(clip[59]) << 24;
    EXPECT_EQ(decoding.clip.samples.size(), factCount);
    EXPECT_EQ(decoding.clip.sampleRate, 8000);
    EXPECT_EQ(decoding.clip.channels, 1);
    EXPECT_GT(Rms(decoding.clip.samples), 300.0) << "a recitation, not silence";
  }
}

TEST(ShippedClips, ShortestAndLongestHaveTheirLengths) {
  EXPECT_EQ(DecodeClip(ShippedClip(17)).samples.size(), 71680u);  // 8.960 s
  EXPECT_EQ(DecodeClip(ShippedClip(2)).samples.size(), 332800u);  // 41.600 s
}

TEST(ShippedClips, TenAndFourteenHaveOneLengthAndDifferentSound) {
  const Clip ten = ShippedClip(10), fourteen = ShippedClip(14);
  EXPECT_EQ(ten.size(), 18692u);
  EXPECT_EQ(fourteen.size(), 18692u);
  const PcmClip a = DecodeClip(ten), b = DecodeClip(fourteen);
  ASSERT_EQ(a.samples.size(), 148992u);
  ASSERT_EQ(b.samples.size(), 148992u);
  EXPECT_NE(a.samples, b.samples);
}

// ---- Bad blocks -----------------------------------------------------------------------------

// Writes bits most significant first, independently of the encoder.
struct BitSink {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(64);
  int used = 0;
  void Put(std::uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i, ++used)
      if ((value >> i) & 1) bytes[used / 8] |= std::uint8_t(0x80 >> (used % 8));
  }
};

// A block whose first coefficient, escaped, lands past the last coded bin: the decoder rejects it.
std::vector<std::uint8_t> OverrunningBlock() {
  BitSink sink;
  sink.Put(1, 1);       // channel coded
  sink.Put(59, 7);      // gain 60: escaped levels take 9 bits
  sink.Put(0, 37);      // LSP indices
  sink.Put(0xf01, 12);  // escape
  sink.Put(3, 9);       // level
  sink.Put(500, 9);     // run: bin 500, past 465
  sink.Put(1, 1);       // sign
  return sink.bytes;
}

TEST_F(QuietDecoder, ABlockTheDecoderRejectsCostsThatBlockAlone) {
  const Clip good = FirstBlocks(ShippedClip(17), 40);
  const ClipDecoding intact = DecodeClipBlocks(good);
  ASSERT_TRUE(intact.failedBlocks.empty());
  constexpr int Bad = 20;
  Clip broken = good;
  const auto block = OverrunningBlock();
  std::copy(block.begin(), block.end(), broken.begin() + 68 + Bad * 64);

  const ClipDecoding decoding = DecodeClipBlocks(broken);
  EXPECT_EQ(decoding.failedBlocks, std::vector<int>{Bad});
  const auto& got = decoding.clip.samples;
  const auto& want = intact.clip.samples;
  ASSERT_EQ(got.size(), want.size());
  auto blockOf = [](const std::vector<std::int16_t>& s, int b) {
    return std::vector<std::int16_t>(s.begin() + b * 512, s.begin() + (b + 1) * 512);
  };
  EXPECT_EQ(blockOf(got, Bad), std::vector<std::int16_t>(512, 0));
  // The next block misses the bad block's overlap; every other block is untouched.
  for (int b = 0; b < 40; ++b) {
    if (b == Bad || b == Bad + 1) continue;
    EXPECT_EQ(blockOf(got, b), blockOf(want, b)) << "block " << b;
  }
  EXPECT_GT(Rms(blockOf(want, Bad)), 100.0) << "the damaged block should have held sound";
}

// ---- Fuzzing --------------------------------------------------------------------------------

// Seeded mutations of a short clip: half the rounds damage only the blocks (the decoder must
// cope), half damage anything, sizes included (the layout checks must cope). Each must end in
// samples for every block or in a ContentError.
TEST_F(QuietDecoder, MutatedClipsDecodeOrAreRejectedCleanly) {
  const Clip original = FirstBlocks(ShippedClip(3), 12);
  std::mt19937 random(20261213);
  auto pick = [&](std::size_t below) { return below == 0 ? 0 : std::size_t(random() % below); };
  int decoded = 0, rejected = 0;
  for (int round = 0; round < 4000; ++round) {
    Clip clip = original;
    const bool blocksOnly = round % 2 == 0;
    const int mutations = 1 + int(pick(8));
    for (int m = 0; m < mutations && clip.size() > ClipHeaderBytes; ++m) {
      const std::size_t at =
          blocksOnly ? ClipHeaderBytes + pick(clip.size() - ClipHeaderBytes) : pick(clip.size());
      switch (pick(blocksOnly ? 3 : 6)) {
        case 0:
          clip[at] ^= std::uint8_t(1 << pick(8));
          break;
        case 1:
          clip[at] = std::uint8_t(random());
          break;
        case 2:
          std::fill_n(clip.begin() + std::ptrdiff_t(at), std::min<std::size_t>(4, clip.size() - at),
                      0xFF);
          break;
        case 3:
          clip.resize(pick(clip.size() + 1));
          break;
        case 4:
          clip.insert(clip.end(), pick(130), std::uint8_t(random()));
          break;
        case 5:  // a random number over a 32-bit field
          if (at - at % 4 + 4 <= clip.size()) PutLe(clip, at - at % 4, std::uint32_t(random()), 4);
          break;
      }
    }
    try {
      const PcmClip pcm = DecodeClip(clip);
      ASSERT_EQ(pcm.samples.size(), (clip.size() - ClipHeaderBytes) / 64 * 512)
          << "round " << round;
      ++decoded;
    } catch (const ContentError&) {
      ++rejected;
    }
  }
  // Both outcomes must be exercised for the loop to mean anything.
  EXPECT_GT(decoded, 1000);
  EXPECT_GT(rejected, 1000);
}

}  // namespace
}  // namespace nadrasil
