// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "content/recitation_clip.h"
#include "tests/support/synthetic_sound.h"
#include "tests/support/test_files.h"
#include "tools/wma/wma_encoder.h"

namespace nadrasil {
namespace {

using Clip = std::vector<std::uint8_t>;

// Writes `value` low byte first into `size` bytes starting at `offset`, dropping any higher bytes.
// The clip must already be long enough, because it writes through operator[]. For example,
// PutLe(c, 4, 9020, 4) writes 0x3C, 0x23, 0, 0.
void PutLe(Clip& clip, std::size_t offset, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) clip[offset + i] = std::uint8_t(value >> (8 * i));
}

// The 68-byte header of a clip of `blocks` blocks, field by field as the layout gives it.
Clip LayoutHeader(int blocks) {
  // The header starts all zero. The tag and PutLe calls then fill it in: a RIFF header, a "fmt "
  // chunk with a 28-byte body, a "fact" chunk and the "data" chunk header, 68 bytes in all.
  Clip header(68, 0);
  // Copies exactly four characters and no terminating null, so each tag text must have at least
  // four characters.
  const auto tag = [&](std::size_t offset, const char* text) {
    std::copy(text, text + 4, header.begin() + std::ptrdiff_t(offset));
  };
  tag(0, "RIFF");
  // The RIFF size counts everything after its first 8 bytes: the 60 remaining header bytes plus 64
  // per block. For 140 blocks that is 60 + 8960 = 9020, the value the RiffSize case expects.
  PutLe(header, 4, 60 + 64 * blocks, 4);
  tag(8, "WAVE");
  tag(12, "fmt ");
  PutLe(header, 16, 28, 4);
  // Format tag 353, the value the FormatTag case insists on.
  PutLe(header, 20, 0x0161, 2);
  PutLe(header, 22, 1, 2);
  PutLe(header, 24, 8000, 4);
  // Bytes per second: 64-byte blocks of 512 samples at 8000 Hz last 64 ms each, and 64 bytes per
  // 64 ms is 1000 bytes a second.
  PutLe(header, 28, 1000, 4);
  PutLe(header, 32, 64, 2);
  PutLe(header, 34, 16, 2);
  // The 10 extra bytes run from offset 38 to 47. ParseClip exposes them as decoderConfig, and
  // PlainDecoding copies them as the codec's extradata.
  PutLe(header, 36, 10, 2);
  PutLe(header, 38, 512, 4);
  PutLe(header, 42, 0, 2);
  PutLe(header, 44, 64, 4);
  tag(48, "fact");
  PutLe(header, 52, 4, 4);
  // Sample count: 512 per block, so 71680 for 140 blocks.
  PutLe(header, 56, 512 * blocks, 4);
  tag(60, "data");
  // Data chunk size: 64 bytes per block, 8960 for 140 blocks.
  PutLe(header, 64, 64 * blocks, 4);
  return header;
}

// A clip of `blocks` blocks: a sung vowel of `seconds`, then silence; the encoder's blocks behind
// a header written here.
Clip VowelClip(int blocks, double seconds) {
  // The encoder's output is taken to begin with its own 68-byte header. That header is skipped, so
  // every test checks blocks behind the header written by LayoutHeader.
  const Clip encoded = tools::wma::EncodeClip(testing::SyntheticVowel(seconds), blocks);
  Clip clip = LayoutHeader(blocks);
  clip.insert(clip.end(), encoded.begin() + 68, encoded.end());
  return clip;
}

// 140 blocks, 9,028 bytes, as long as the shortest recitation.
const Clip& ShortClip() {
  // A function-local static, built on first use and shared by every test. Tests that break it copy
  // it first.
  static const Clip clip = VowelClip(140, 0.25);
  return clip;
}

// Returns the ContentError's text, or "(accepted)" if DecodeClip returns. Any other exception
// passes through to the test.
std::string RejectionOf(const Clip& clip) {
  try {
    DecodeClip(clip);
  } catch (const ContentError& error) {
    return error.what();
  }
  return "(accepted)";
}

// Root mean square of the samples. An empty span gives 0 rather than dividing by zero.
double Rms(std::span<const std::int16_t> samples) {
  double sum = 0;
  for (std::int16_t s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// libavcodec reports every rejected block on stderr; the fuzzing below makes thousands.
class QuietDecoder : public ::testing::Test {
 protected:
  // Saves the current libav log level so that TearDown restores it. The quiet level then lasts
  // only for the test.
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
  // Changes a copy of ShortClip in place to break one field.
  std::function<void(Clip&)> breakIt;
  std::string message;  // part of the ContentError's text
};

// Lets googletest print a case by its name instead of dumping the std::function.
void PrintTo(const BrokenClip& broken, std::ostream* out) { *out << broken.name; }

class BrokenLayout : public ::testing::TestWithParam<BrokenClip> {};

// The message is matched as a substring, so a case may give only the start of the text. FmtTag,
// for example, leaves out the expected value. The second RejectionOf call only builds the failure
// message.
TEST_P(BrokenLayout, IsRejectedNamingTheFieldAndBothValues) {
  Clip clip = ShortClip();
  GetParam().breakIt(clip);
  EXPECT_NE(RejectionOf(clip).find(GetParam().message), std::string::npos) << RejectionOf(clip);
}

// 9,028 bytes, 140 blocks.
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
        // Only the high half of a 4-byte field differs: a field read as 2 bytes would pass.
        BrokenClip{"RiffSizeHighHalf", [](Clip& c) { c[7] = 1; },
                   "RIFF size at offset 4 is 16786236, expected 9020"},
        BrokenClip{"FormTypeHighHalf", [](Clip& c) { c[11] = 'X'; },
                   "form type at offset 8 is \"WAVX\", expected \"WAVE\""},
        BrokenClip{"FmtSizeHighHalf", [](Clip& c) { c[19] = 1; },
                   "format chunk size at offset 16 is 16777244, expected 28"},
        BrokenClip{"SampleRateHighHalf", [](Clip& c) { c[26] = 1; },
                   "samples per second at offset 24 is 73536, expected 8000"},
        BrokenClip{"ByteRateHighHalf", [](Clip& c) { c[31] = 1; },
                   "average bytes per second at offset 28 is 16778216, expected 1000"},
        BrokenClip{"SamplesPerBlockHighHalf", [](Clip& c) { c[40] = 1; },
                   "samples per block at offset 38 is 66048, expected 512"},
        BrokenClip{"SuperBlockAlignHighHalf", [](Clip& c) { c[47] = 1; },
                   "super block align at offset 44 is 16777280, expected 64"},
        BrokenClip{"FactTagHighHalf", [](Clip& c) { c[51] = 'T'; },
                   "fact chunk id at offset 48 is \"facT\", expected \"fact\""},
        BrokenClip{"FactSizeHighHalf", [](Clip& c) { c[54] = 1; },
                   "fact chunk size at offset 52 is 65540, expected 4"},
        BrokenClip{"SampleCountHighHalf", [](Clip& c) { c[59] = 1; },
                   "sample count at offset 56 is 16848896, expected 71680 (512 x 140 blocks)"},
        BrokenClip{"DataSizeHighHalf", [](Clip& c) { c[66] = 1; },
                   "data chunk size at offset 64 is 74496, expected 8960"},
        BrokenClip{"CutShort", [](Clip& c) { c.resize(c.size() - 10); },
                   "RIFF size at offset 4 is 9020, expected 9010"},
        BrokenClip{"CutShortWithSizesFixed",
                   [](Clip& c) {
                     // After cutting 10 bytes the file is 9018 long. The RIFF size is set to 9010
                     // so that it agrees. Only the data size is then left wrong: 8960 against 9018
                     // - 68 = 8950.
                     c.resize(c.size() - 10);
                     PutLe(c, 4, std::uint32_t(c.size() - 8), 4);
                   },
                   "data chunk size at offset 64 is 8960, expected 8950"},
        BrokenClip{"NotWholeBlocks",
                   [](Clip& c) {
                     // Grows the file to 9038 bytes and makes both sizes agree (RIFF 9030, data
                     // 8970). Only the whole-block rule is left to fail, since 8970 = 140 × 64 +
                     // 10.
                     c.resize(c.size() + 10);
                     PutLe(c, 4, std::uint32_t(c.size() - 8), 4);
                     PutLe(c, 64, std::uint32_t(c.size() - 68), 4);
                   },
                   "data chunk size at offset 64 is 8970, expected a non-zero multiple of 64"},
        BrokenClip{"NoBlocks",
                   [](Clip& c) {
                     // Leaves the bare header with every size set for zero blocks. No size
                     // disagrees, so the empty data chunk is what gets rejected.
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

// Pointer equality shows that the layout's spans point into the clip itself: the data at offset 68
// and the decoder config at offset 38.
TEST(ClipLayout, ParsesTheHeaderOfAClip) {
  const Clip& clip = ShortClip();
  const ClipLayout layout = ParseClip(clip);
  EXPECT_EQ(layout.blocks, 140);
  EXPECT_EQ(layout.data.data(), clip.data() + 68);
  EXPECT_EQ(layout.data.size(), 8960u);
  EXPECT_EQ(layout.decoderConfig.data(), clip.data() + 38);
  EXPECT_EQ(layout.decoderConfig.size(), 10u);
}

// The production ClipHeader must match the header built field by field here, byte for byte, for
// one block, a typical count and a large one.
TEST(ClipLayout, TheHeaderWrittenForAClipIsTheLayoutsHeader) {
  for (int blocks : {1, 140, 650}) EXPECT_EQ(ClipHeader(blocks), LayoutHeader(blocks)) << blocks;
}

// ---- Samples --------------------------------------------------------------------------------

// Expected values worked out by hand: halves round away from zero, as lround does.
TEST(SamplesToInt16, RoundsHalvesAwayFromZeroSaturatesAndSilencesWhatIsNotANumber) {
  struct Case {
    float decoded;
    std::int16_t expected;
  };
  // Multiplying by 32768 turns a Step back into one unit. So 0.5f * Step becomes 0.5, which rounds
  // away from zero to 1, and 2.5 steps become 3, not the even 2.
  constexpr float Step = 1.0f / 32768;  // one 16-bit step
  constexpr float Infinity = std::numeric_limits<float>::infinity();
  // Saturation and non-finite values are handled differently. 1.0 scales to 32768 and clamps to
  // 32767, while an infinity or NaN gives 0, not a rail.
  const Case cases[] = {
      {0.0f, 0},
      {-0.0f, 0},
      {0.5f * Step, 1},
      {-0.5f * Step, -1},
      {1.5f * Step, 2},
      {2.5f * Step, 3},
      {-2.5f * Step, -3},
      {0.49999997f * Step, 0},
      {1.0f, 32767},
      {1.0001f, 32767},
      {1.5f, 32767},
      {1e30f, 32767},
      {-1.0f, -32768},
      {-1.0001f, -32768},
      {-2.0f, -32768},
      {-1e30f, -32768},
      {Infinity, 0},
      {-Infinity, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  // Each case at every position of a run of 23 samples: the first sixteen go through the
  // eight-at-a-time conversion (every lane of both groups), the last seven one by one, which is
  // also the only path on processors without the vector form.
  constexpr std::size_t RunLength = 2 * 8 + 7;
  // Every case is placed at every index 0 to 22, so each lane of both eight-wide groups and each
  // position of the scalar tail is checked.
  for (std::size_t at = 0; at < RunLength; ++at)
    for (const Case& c : cases) {
      // The background is -0.25 (-8192) with +0.25 (8192) before the case. A value written to the
      // wrong lane, or neighbours shuffled, would show as a changed quarter.
      std::vector<float> decoded(RunLength, -0.25f);
      std::fill_n(decoded.begin(), at, 0.25f);
      decoded[at] = c.decoded;
      std::vector<std::int16_t> out(decoded.size());
      // The output is sized to match the input, one int16 for each float.
      SamplesToInt16(decoded, out);
      EXPECT_EQ(out[at], c.expected) << c.decoded << " at " << at;
      // The quarters around it: 8192 before, -8192 after.
      for (std::size_t i = 0; i < at; ++i) EXPECT_EQ(out[i], 8192) << i;
      for (std::size_t i = at + 1; i < out.size(); ++i) EXPECT_EQ(out[i], -8192) << i;
    }
}

// A square wave at full scale comes back with overshoot and noise past full scale on its flat
// tops: they must stay at the end of the range they passed, not wrap round to the other sign.
TEST(DecodeClip, PeaksPastFullScaleKeepTheirSign) {
  // A period of 64 gives 32 samples of each sign.
  constexpr int Period = 64;
  const std::vector<std::int16_t> source = testing::FullScaleSquareWave(1.0, Period);
  const PcmClip decoded = DecodeClip(tools::wma::EncodeClip(source));
  const auto& samples = decoded.samples;
  // Decoded output begins with EncoderDelay samples ahead of the source. This check keeps the
  // index i + EncoderDelay below inside the vector.
  ASSERT_GE(samples.size(), source.size() + tools::wma::EncoderDelay);
  // More than ten samples sitting exactly on each rail shows that overshoot was clamped, not that
  // the wave simply stayed below full scale.
  EXPECT_GT(std::count(samples.begin(), samples.end(), 32767), 10) << "no peak reached the top";
  EXPECT_GT(std::count(samples.begin(), samples.end(), -32768), 10) << "none reached the bottom";
  int wrongSign = 0;
  for (std::size_t i = 0; i < source.size(); ++i) {
    // The phase within a half period. Four samples either side of each edge are skipped, where
    // ringing may legitimately cross zero, so only phases 4 to 27 are compared.
    const int phase = int(i % (Period / 2));
    if (phase < 4 || phase >= Period / 2 - 4) continue;  // away from the edges
    const std::int16_t sample = samples[i + tools::wma::EncoderDelay];
    // Counts samples whose sign differs from the source; a wrapped peak would flip its sign.
    wrongSign += (source[i] > 0) != (sample > 0);
  }
  EXPECT_EQ(wrongSign, 0);
}

// Decodes a clip the plain way, independently of DecodeClip: a fresh packet copied for every block
// and every float sample rounded through libm (halves away from zero, clamped, non-finite to 0).
std::vector<std::int16_t> PlainDecoding(const Clip& clip) {
  // The codec parameters mirror the header: 8000 Hz, mono, 8000 bits a second (1000 bytes) and
  // 64-byte blocks.
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_WMAV2);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->sample_rate = 8000;
  av_channel_layout_default(&context->ch_layout, 1);
  context->bit_rate = 8000;
  context->block_align = 64;
  // With this libavcodec flag the decoder does not drop its leading samples itself. Every block
  // then yields its full 512 samples, which the size check in ShippedClips relies on.
  context->flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL;
  // libavcodec requires extradata to come from av_malloc with AV_INPUT_BUFFER_PADDING_SIZE zeroed
  // bytes after it. The context frees it in avcodec_free_context.
  context->extradata = static_cast<std::uint8_t*>(av_mallocz(10 + AV_INPUT_BUFFER_PADDING_SIZE));
  // Copies the 10 decoder configuration bytes at offsets 38 to 47.
  std::copy(clip.begin() + 38, clip.begin() + 48, context->extradata);
  context->extradata_size = 10;
  EXPECT_EQ(avcodec_open2(context, codec, nullptr), 0);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<std::int16_t> samples;
  // Steps through whole 64-byte blocks after the 68-byte header; a trailing partial block is
  // ignored.
  for (std::size_t at = 68; at + 64 <= clip.size(); at += 64) {
    // av_new_packet gives the packet its own padded buffer, which av_packet_unref below releases.
    av_new_packet(packet, 64);
    std::copy(clip.begin() + std::ptrdiff_t(at), clip.begin() + std::ptrdiff_t(at + 64),
              packet->data);
    EXPECT_EQ(avcodec_send_packet(context, packet), 0);
    av_packet_unref(packet);
    // Drains every frame the block produced before the next packet is sent.
    while (avcodec_receive_frame(context, frame) == 0) {
      // The output is read as floats, with the first plane as the only channel.
      const auto* in = reinterpret_cast<const float*>(frame->extended_data[0]);
      for (int i = 0; i < frame->nb_samples; ++i)
        samples.push_back(std::isfinite(in[i]) ? std::int16_t(std::lround(std::clamp(
                                                     in[i] * 32768.0, -32768.0, 32767.0)))
                                               : std::int16_t{0});
      av_frame_unref(frame);
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  return samples;
}

TEST(ShippedClips, DecodeSampleForSampleAsAPlainDecoding) {
  // Runs over every shipped chapter's clip, each under its own trace label.
  for (int chapter = 0; chapter < ChapterCount; ++chapter) {
    SCOPED_TRACE("chapter " + std::to_string(chapter));
    const Clip clip = testing::ShippedAsset({AssetKind::RecitationClip, chapter});
    const std::vector<std::int16_t> expected = PlainDecoding(clip);
    // The plain decoding must give 512 samples for each whole block after the header.
    ASSERT_EQ(expected.size(), (clip.size() - ClipHeaderBytes) / 64 * 512);
    // Comparing with == inside EXPECT_TRUE reports a mismatch without printing every sample of
    // both vectors.
    EXPECT_TRUE(DecodeClip(clip).samples == expected);
  }
}

// ---- Bad blocks -----------------------------------------------------------------------------

// Writes bits most significant first, independently of the encoder.
struct BitSink {
  // One 64-byte block, all zero, so every bit after those written stays zero.
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(64);
  int used = 0;
  // Appends the low `count` bits of `value`, highest first, at bit position `used`. For example,
  // Put(1, 1) at the start sets 0x80 in byte 0. At most 512 bits fit.
  void Put(std::uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i, ++used)
      if ((value >> i) & 1) bytes[used / 8] |= std::uint8_t(0x80 >> (used % 8));
  }
};

// A block whose first coefficient, escaped, lands past the last coded bin: the decoder rejects it.
std::vector<std::uint8_t> OverrunningBlock() {
  // 76 bits in all (1 + 7 + 37 + 12 + 9 + 9 + 1); the rest of the block is zero.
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
  // A block is 512 samples at 8000 Hz, 64 ms, so a vowel of 40 × 0.064 s fills all 40 blocks.
  const Clip good = VowelClip(40, 40 * 0.064);
  const ClipDecoding intact = DecodeClipBlocks(good);
  ASSERT_TRUE(intact.failedBlocks.empty());
  constexpr int Bad = 20;
  Clip broken = good;
  const auto block = OverrunningBlock();
  // Overwrites the start of block 20, at byte 68 + 20 × 64 = 1348, with the 64 bytes of the
  // overrunning block.
  std::copy(block.begin(), block.end(), broken.begin() + 68 + Bad * 64);

  const ClipDecoding decoding = DecodeClipBlocks(broken);
  // Exactly one block index is reported as failed, the one overwritten.
  EXPECT_EQ(decoding.failedBlocks, std::vector<int>{Bad});
  const auto& got = decoding.clip.samples;
  const auto& want = intact.clip.samples;
  // A failed block still contributes its 512 samples, so the sample count matches the intact
  // decoding.
  ASSERT_EQ(got.size(), want.size());
  // The 512 samples of block `b`.
  auto blockOf = [](const std::vector<std::int16_t>& s, int b) {
    return std::vector<std::int16_t>(s.begin() + b * 512, s.begin() + (b + 1) * 512);
  };
  EXPECT_EQ(blockOf(got, Bad), std::vector<std::int16_t>(512, 0));
  // The next block misses the bad block's overlap; every other block is untouched.
  for (int b = 0; b < 40; ++b) {
    // Block Bad + 1 is left out because its overlap from the bad block is lost.
    if (b == Bad || b == Bad + 1) continue;
    EXPECT_EQ(blockOf(got, b), blockOf(want, b)) << "block " << b;
  }
  // Shows the zeros are a real loss: the intact decoding has sound in that block.
  EXPECT_GT(Rms(blockOf(want, Bad)), 100.0) << "the damaged block should have held sound";
}

// ---- Fuzzing --------------------------------------------------------------------------------

// Seeded mutations of a short clip: half the rounds damage only the blocks (the decoder must
// cope), half damage anything, sizes included (the layout checks must cope). Each must end in
// samples for every block or in a ContentError.
TEST_F(QuietDecoder, MutatedClipsDecodeOrAreRejectedCleanly) {
  // 12 blocks of the vowel. The fixed seed below makes every round reproducible.
  const Clip original = VowelClip(12, 12 * 0.064);
  std::mt19937 random(20261213);
  // Returns 0 when `below` is 0 instead of taking a remainder by zero.
  auto pick = [&](std::size_t below) { return below == 0 ? 0 : std::size_t(random() % below); };
  int decoded = 0, rejected = 0;
  for (int round = 0; round < 4000; ++round) {
    Clip clip = original;
    // Even rounds only change bytes in place past the header. Odd rounds may also change sizes and
    // header fields.
    const bool blocksOnly = round % 2 == 0;
    const int mutations = 1 + int(pick(8));
    // Mutation stops once the clip is no longer longer than its header, so `at` always indexes an
    // existing byte.
    for (int m = 0; m < mutations && clip.size() > ClipHeaderBytes; ++m) {
      const std::size_t at =
          blocksOnly ? ClipHeaderBytes + pick(clip.size() - ClipHeaderBytes) : pick(clip.size());
      // In blocks-only rounds, choices 0 to 2 keep the length. Choices 3 to 5 truncate, append or
      // overwrite a 32-bit word.
      switch (pick(blocksOnly ? 3 : 6)) {
        case 0:
          clip[at] ^= std::uint8_t(1 << pick(8));
          break;
        case 1:
          clip[at] = std::uint8_t(random());
          break;
        case 2:
          // Fills up to four bytes with 0xFF, fewer near the end so the fill stays inside the
          // clip.
          std::fill_n(clip.begin() + std::ptrdiff_t(at), std::min<std::size_t>(4, clip.size() - at),
                      0xFF);
          break;
        case 3:
          // Truncates to any length from 0 to the full size.
          clip.resize(pick(clip.size() + 1));
          break;
        case 4:
          // Appends 0 to 129 copies of one random byte.
          clip.insert(clip.end(), pick(130), std::uint8_t(random()));
          break;
        case 5:  // a random number over a 32-bit field
          // Rounds `at` down to a multiple of 4, where the header's 4-byte fields lie, and writes
          // only if the whole word fits.
          if (at - at % 4 + 4 <= clip.size()) PutLe(clip, at - at % 4, std::uint32_t(random()), 4);
          break;
      }
    }
    try {
      // An accepted clip must still give 512 samples for every whole block, even where blocks were
      // damaged.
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
  // With 4000 rounds, each outcome must occur more than 1000 times.
  EXPECT_GT(rejected, 1000);
}

}  // namespace
}  // namespace nadrasil
