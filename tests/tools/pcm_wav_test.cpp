// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/wma/pcm_wav.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace nadrasil::tools {
namespace {

using Wav = std::vector<std::uint8_t>;

// Writes the low `size` bytes of `value` little-endian over bytes already in `wav` at `at`,
// without growing it. For example, 16000 with size 2 becomes 0x80, 0x3E.
void PutLe(Wav& wav, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) wav[at + i] = std::uint8_t(value >> (8 * i));
}

// A chunk appended to a RIFF file, the RIFF size kept right.
void AppendChunk(Wav& wav, std::string_view tag, const std::vector<std::uint8_t>& body) {
  wav.insert(wav.end(), tag.begin(), tag.end());
  // The chunk's size field is the body's own length, little-endian, and does not count the pad
  // byte added below.
  for (int i = 0; i < 4; ++i) wav.push_back(std::uint8_t(body.size() >> (8 * i)));
  wav.insert(wav.end(), body.begin(), body.end());
  // RIFF keeps every chunk at an even length, so an odd body gets one zero byte that no size field
  // counts.
  if (body.size() % 2) wav.push_back(0);
  // The RIFF size at offset 4 counts everything after the first 8 bytes (the "RIFF" tag and this
  // field). It is redone after each append.
  PutLe(wav, 4, std::uint32_t(wav.size() - 8), 4);
}

// Takes in both ends of the 16-bit range and negative values, so sign and byte order are checked
// at the limits.
const std::vector<std::int16_t> Samples{0, 1, -1, 32767, -32768, 1234, -4321, 7};

TEST(PcmWav, WritesACanonicalFileThatReadsBack) {
  const Wav wav = WritePcmWav(Samples, 8000, 1);
  // The 44-byte header is 12 bytes of RIFF header, the 24-byte fmt chunk and the 8-byte data chunk
  // header. Eight mono samples at 2 bytes each make 60 bytes in all.
  ASSERT_EQ(wav.size(), 44 + 2 * Samples.size());
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  // The byte rate is 8000 Hz times 1 channel times 2 bytes, which is 16000, read little-endian
  // from offset 28.
  EXPECT_EQ(wav[28] | wav[29] << 8, 16000);  // byte rate
  const PcmWav back = ReadPcmWav(wav);
  EXPECT_EQ(back.sampleRate, 8000);
  EXPECT_EQ(back.channels, 1);
  EXPECT_EQ(back.samples, Samples);
}

TEST(PcmWav, SkipsOtherChunksIncludingOddSizedOnes) {
  Wav wav = WritePcmWav({}, 22050, 2);
  // An empty recording is only its header. Keeping 36 bytes drops the empty data chunk's tag and
  // size, so the chunks below follow the fmt chunk directly.
  wav.resize(36);                       // RIFF header and fmt chunk only
  AppendChunk(wav, "LIST", {1, 2, 3});  // odd: padded to 4
  // Little-endian 0x0010 is 16 and 0xFFF0 is -16, which is one stereo frame.
  AppendChunk(wav, "data", {0x10, 0x00, 0xF0, 0xFF});
  const PcmWav read = ReadPcmWav(wav);
  EXPECT_EQ(read.sampleRate, 22050);
  EXPECT_EQ(read.channels, 2);
  EXPECT_EQ(read.samples, (std::vector<std::int16_t>{16, -16}));
}

TEST(PcmWav, ReadsExtensiblePcm) {
  // The RIFF size is left zero here and AppendChunk fills it in.
  Wav wav{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  std::vector<std::uint8_t> fmt(40, 0);
  // Format tag 0xFFFE, 1 channel, rate 0x1F40 (8000), 16 bits at offset 14, and a 1 at offset 24,
  // the first byte of the sub-format. The byte rate and block align are left zero.
  fmt[0] = 0xFE, fmt[1] = 0xFF, fmt[2] = 1, fmt[4] = 0x40, fmt[5] = 0x1F, fmt[14] = 16, fmt[24] = 1;
  AppendChunk(wav, "fmt ", fmt);
  AppendChunk(wav, "data", {5, 0});
  EXPECT_EQ(ReadPcmWav(wav).samples, std::vector<std::int16_t>{5});
}

// One broken-file case: its test name, a change made to a good 60-byte file, and text the error
// must contain.
struct BadWav {
  std::string name;
  std::function<void(Wav&)> breakIt;
  std::string message;
};

class BadWavFiles : public ::testing::TestWithParam<BadWav> {};

TEST_P(BadWavFiles, AreRejectedSayingWhy) {
  Wav wav = WritePcmWav(Samples, 8000, 1);
  GetParam().breakIt(wav);
  try {
    ReadPcmWav(wav);
    // This is reached only if ReadPcmWav threw nothing.
    FAIL() << "accepted";
  } catch (const WavError& error) {
    // The expected message only has to appear somewhere in what(), not match it whole.
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
        << error.what();
  }
}

// Offsets into the good file: 12 fmt tag, 16 fmt size, 20 format tag, 22 channels, 34 bits per
// sample, 36 data tag, 40 data size, 44 samples. Its 16 data bytes are 8 samples.
INSTANTIATE_TEST_SUITE_P(
    Table, BadWavFiles,
    ::testing::Values(BadWav{"NotRiff", [](Wav& w) { w[0] = 'X'; }, "not a RIFF WAVE file"},
                      BadWav{"TooShort", [](Wav& w) { w.resize(6); }, "not a RIFF WAVE file"},
                      BadWav{"FloatSamples", [](Wav& w) { PutLe(w, 20, 3, 2); },
                             "sample format 3, not integer PCM (1)"},
                      BadWav{"TwentyFourBit", [](Wav& w) { PutLe(w, 34, 24, 2); },
                             "24-bit samples, not 16-bit"},
                      BadWav{"NoChannels", [](Wav& w) { PutLe(w, 22, 0, 2); }, "no channels"},
                      BadWav{"DataOverruns", [](Wav& w) { PutLe(w, 40, 1000, 4); },
                             "\"data\" chunk claims 1000 bytes but only 16 follow"},
                      BadWav{"HalfASample",
                             [](Wav& w) {
                               // The extra byte puts 17 bytes after the data header, so the
                               // claimed size fits and only the frame check can fail.
                               w.push_back(0);
                               PutLe(w, 40, 17, 4);
                             },
                             "data chunk of 17 bytes is not whole frames of 2 bytes"},
                      BadWav{"NoData", [](Wav& w) { w[36] = 'D'; }, "no data chunk"},
                      BadWav{"NoFormat", [](Wav& w) { w[12] = 'F'; }, "no fmt chunk"},
                      BadWav{"ShortFormat",
                             [](Wav& w) {
                               // This removes bytes 28 to 35, the last 8 bytes of the 16-byte fmt
                               // body, so the data chunk now starts at 28.
                               w.erase(w.begin() + 20 + 8, w.begin() + 36);  // fmt body of 8 bytes
                               PutLe(w, 16, 8, 4);
                             },
                             "fmt chunk of 8 bytes, too short"}),
    [](const ::testing::TestParamInfo<BadWav>& info) { return info.param.name; });

}  // namespace
}  // namespace nadrasil::tools
