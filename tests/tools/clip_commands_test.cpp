// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/recitation_clip.h"
#include "tests/support/scratch_folder.h"
#include "tools/nadrasil_assets/commands.h"
#include "tools/wma/pcm_wav.h"
#include "tools/wma/wma_encoder.h"

namespace nadrasil::tools {
namespace {

namespace fs = std::filesystem;

// Gives each test its own scratch folder, with helpers that write, read and name files inside it.
class ClipCommands : public ::testing::Test {
 protected:
  // Returns the full path so that it can be passed straight to a command as an argument.
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return (dir_ / name).string();
  }
  std::vector<std::uint8_t> Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // Runs a command, returning its exit status and what it said on stderr.
  static std::pair<int, std::string> Run(int (*command)(std::span<const std::string_view>),
                                         std::vector<std::string> args) {
    // The views point into `args`, which lives until Run returns, so they stay valid for the whole
    // command call.
    const std::vector<std::string_view> views(args.begin(), args.end());
    ::testing::internal::CaptureStderr();
    // Capture covers only the command call. GetCapturedStderr ends the capture, so the next Run
    // starts fresh.
    const int status = command(views);
    return {status, ::testing::internal::GetCapturedStderr()};
  }

  // Declared before `dir_` so that it is constructed first, because `dir_` reads its path while
  // being initialised.
  const nadrasil::testing::ScratchFolder scratch_{"clip-commands"};
  const fs::path dir_ = scratch_.Path();
};

// A sawtooth that repeats every 40 samples. `i % 40 - 20` runs from -20 to 19, so samples step by
// 300 from -6000 up to 5700.
std::vector<std::int16_t> Tone(int count) {
  std::vector<std::int16_t> pcm(std::size_t(count), 0);
  for (int i = 0; i < count; ++i) pcm[std::size_t(i)] = std::int16_t((i % 40 - 20) * 300);
  return pcm;
}

TEST_F(ClipCommands, EncodeThenDecodeGivesAPcmFileOfWholeBlocks) {
  const std::string in = Write("in.wav", WritePcmWav(Tone(3000), 8000, 1));
  ASSERT_EQ(Run(RunEncode, {in, PathOf("clip.wav")}).first, 0);
  const auto clip = Read("clip.wav");
  // The clip holds whole blocks, so its decoded length can exceed the input: 7 × 512 = 3584
  // samples for the 3000 put in.
  EXPECT_EQ(ParseClip(clip).blocks, wma::BlocksToCarry(3000));  // 7 blocks
  ASSERT_EQ(Run(RunDecode, {PathOf("clip.wav"), PathOf("out.wav")}).first, 0);
  const PcmWav out = ReadPcmWav(Read("out.wav"));
  EXPECT_EQ(out.sampleRate, 8000);
  EXPECT_EQ(out.channels, 1);
  // The file's samples equal those from decoding the clip in memory, so the decode command only
  // adds the WAV wrapping.
  EXPECT_EQ(out.samples, DecodeClip(clip).samples);
  EXPECT_EQ(out.samples.size(), 7u * 512);
}

struct BadInput {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::string message;
};

// Each bad input runs with the fixture's scratch folder and helpers, parameterised over a
// BadInput.
class EncodeRejects : public ClipCommands, public ::testing::WithParamInterface<BadInput> {};

TEST_P(EncodeRejects, WrongInputWithAMessage) {
  const std::string in = Write("in.wav", GetParam().bytes);
  const auto [status, said] = Run(RunEncode, {in, PathOf("out.wav")});
  EXPECT_NE(status, 0);
  // The message must name both the fault and the input path. No output file may be left behind
  // when encoding is refused.
  EXPECT_NE(said.find(GetParam().message), std::string::npos) << said;
  EXPECT_NE(said.find(in), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(PathOf("out.wav")));
}

std::vector<std::uint8_t> FloatWav() {
  auto wav = WritePcmWav(Tone(10), 8000, 1);
  // In a canonical 44-byte WAV header, offset 20 holds the format tag. Setting it to 3 makes the
  // encoder report sample format 3.
  wav[20] = 3;
  return wav;
}

// The name generator takes each case's `name`, so a failure is shown as, for example,
// Table/EncodeRejects.WrongRate.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodeRejects,
    ::testing::Values(
        BadInput{"WrongRate", WritePcmWav(Tone(100), 22050, 1), "sampled at 22050 Hz, not 8000 Hz"},
        BadInput{"Stereo", WritePcmWav(Tone(100), 8000, 2), "2 channels, not 1 (mono)"},
        BadInput{"NotPcm", FloatWav(), "sample format 3, not integer PCM (1)"},
        BadInput{"NotWav", {'h', 'e', 'l', 'l', 'o'}, "not a RIFF WAVE file"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

// A plain PCM WAV has a format chunk of 16 bytes where a clip needs 28, so decoding stops at the
// size field at offset 16.
TEST_F(ClipCommands, DecodeRejectsWhatIsNotAClip) {
  const std::string pcm = Write("pcm.wav", WritePcmWav(Tone(100), 8000, 1));
  const auto [status, said] = Run(RunDecode, {pcm, PathOf("out.wav")});
  EXPECT_NE(status, 0);
  EXPECT_NE(said.find("format chunk size at offset 16 is 16, expected 28"), std::string::npos)
      << said;
}

TEST_F(ClipCommands, SayWhatIsMissing) {
  for (auto command : {RunEncode, RunDecode}) {
    const auto [status, said] = Run(command, {PathOf("absent.wav"), PathOf("out.wav")});
    EXPECT_NE(status, 0);
    EXPECT_NE(said.find("absent.wav: cannot be opened: No such file or directory"),
              std::string::npos)
        << said;
    // A call with only the input argument, and no output path, must fail as well.
    EXPECT_NE(Run(command, {PathOf("absent.wav")}).first, 0);
  }
}

TEST_F(ClipCommands, SayWhenTheOutputCannotBeWritten) {
  const std::string in = Write("in.wav", WritePcmWav(Tone(100), 8000, 1));
  // The output's folder is never created, so the write fails even though the input is a good file.
  const auto [status, said] = Run(RunEncode, {in, PathOf("no-such-dir/out.wav")});
  EXPECT_NE(status, 0);
  EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
}

}  // namespace
}  // namespace nadrasil::tools
