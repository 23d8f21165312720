// SPDX-License-Identifier: GPL-3.0-or-later
// nadrasil-assets align: what it prints, what it writes into the verse table and what it keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/verse_table.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/synthetic_sound.h"
#include "tools/nadrasil_assets/commands.h"
#include "tools/wma/wma_encoder.h"

namespace nadrasil::tools {
namespace {

namespace fs = std::filesystem;

// Chapter 3's clip (295 blocks): a three-second verse from 0.5 s, a pause of 1.2 s, another.
constexpr int Blocks = 295;
// 24000 samples: three seconds at 8000 Hz.
constexpr std::uint32_t VerseSamples = 8000 * 3;
// 37600 samples = 4.7 s: the 0.5 s lead, the 3 s verse and the 1.2 s pause.
constexpr std::uint32_t SecondStart = 8000 * 47 / 10;

class AlignCommand : public ::testing::Test {
 protected:
  // The clip is synthesised and encoded once for the whole suite; clip_ holds it from here until
  // TearDownTestSuite deletes it.
  static void SetUpTestSuite() {
    // 4000 zero samples make the half second of silence before the first verse.
    std::vector<std::int16_t> pcm(4000, 0);
    const std::vector<std::int16_t> verse =
        nadrasil::testing::SyntheticVowel(VerseSamples / 8000.0);
    pcm.insert(pcm.end(), verse.begin(), verse.end());
    // Pads with silence from sample 28000, the end of the first verse, up to SecondStart, making
    // the 1.2 s pause.
    pcm.resize(SecondStart, 0);
    pcm.insert(pcm.end(), verse.begin(), verse.end());
    clip_ = new std::vector<std::uint8_t>(wma::EncodeClip(pcm, Blocks));
  }
  static void TearDownTestSuite() { delete clip_; }

  // Each test writes its own copy of the clip into its own scratch folder.
  void SetUp() override {
    std::ofstream(dir_ / "03.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(clip_->data()), std::streamsize(clip_->size()));
  }

  void WriteTable(const std::string& text) const {
    std::ofstream(dir_ / "verses.tsv", std::ios::binary) << text;
  }
  std::string Table() const {
    std::ifstream in(dir_ / "verses.tsv", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  struct Outcome {
    int status;
    std::string out, err;
  };
  // Prepends the clip path, so `{"2", "--write", "verses.tsv", "3"}` becomes clip, ROWS, --write,
  // TABLE, CHAPTER, and the table name at index 3 is turned into a path inside dir_.
  Outcome Align(std::vector<std::string> args) const {
    args.insert(args.begin(), (dir_ / "03.wav").string());
    // Calls without --write, such as `{"0"}`, are passed on untouched.
    if (args.size() > 2 && args[2] == "--write") args[3] = (dir_ / args[3]).string();
    const std::vector<std::string_view> views(args.begin(), args.end());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = RunAlign(views);
    std::string out = ::testing::internal::GetCapturedStdout();
    return {status, out, ::testing::internal::GetCapturedStderr()};
  }

  static std::vector<std::uint8_t>* clip_;
  // scratch_ is declared before dir_, so it already exists when dir_ is initialised from it.
  const nadrasil::testing::ScratchFolder scratch_{"align"};
  const fs::path dir_ = scratch_.Path();
};
std::vector<std::uint8_t>* AlignCommand::clip_ = nullptr;

// Two comment lines and four data lines, two of them chapter 3's; the first half of chapter 3 row
// 1 holds non-ASCII bytes that must come back unchanged after the write.
const std::string Before =
    "# chapter\trow\tfirst\tlast\tfirst half\tsecond half\n"
    "2\t1\t100\t90000\ta\tb\n"
    "# chapter 3 is heard by hand\n"
    "3\t1\t1\t20000\t\xD8\xA8\tc\n"
    "3\t2\t30000\t60000\t\td\n"
    "4\t1\t7\t80000\t\t\n";

// Without --write the command only prints; no table is read or written.
TEST_F(AlignCommand, PrintsTheSpansAndHowClearTheBoundaryWas) {
  const Outcome outcome = Align({"2"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("verse 1: samples "), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("verse 2: samples "), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("clear (the only choice)"), std::string::npos) << outcome.out;
}

TEST_F(AlignCommand, WritesTheChaptersSpansKeepingItsTextAndEverythingElse) {
  WriteTable(Before);
  const Outcome outcome = Align({"2", "--write", "verses.tsv", "3"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string after = Table();
  const std::vector<VerseLine> lines = ParseVerseTable(after);
  // Comment lines are not parsed as lines, so four remain: chapter 2, chapter 3 rows 1 and 2,
  // chapter 4.
  ASSERT_EQ(lines.size(), 4u);
  const VerseLine &first = lines[1], &second = lines[2];
  // The clip carries the recording one encoder delay late. Each span holds its verse's sound
  // whole, and no more than 50 ms of the pause on either side.
  const auto expectHolds = [](const VerseLine& line, std::uint32_t soundFirst) {
    // Example: for the first verse, first = 4000 + EncoderDelay and last = first + 23999; the
    // 400-sample slack on either side is 50 ms.
    const std::uint32_t first = soundFirst + wma::EncoderDelay, last = first + VerseSamples - 1;
    EXPECT_LE(line.firstSample, first);
    EXPECT_GE(line.firstSample + 400, first);
    EXPECT_GE(line.lastSample, last);
    EXPECT_LE(line.lastSample, last + 400);
  };
  expectHolds(first, 4000);
  expectHolds(second, SecondStart);
  EXPECT_EQ(first.firstHalf, u"\u0628");
  EXPECT_EQ(first.secondHalf, u"c");
  EXPECT_EQ(second.secondHalf, u"d");
  // Comments and the other chapters' lines stay byte for byte.
  EXPECT_TRUE(after.starts_with(Before.substr(0, Before.find("3\t1\t")))) << after;
  EXPECT_TRUE(after.ends_with("\n4\t1\t7\t80000\t\t\n")) << after;
}

TEST_F(AlignCommand, PutsAChapterTheTableLacksInItsPlace) {
  // This table has no chapter 3; the written rows must land between chapters 2 and 4.
  WriteTable("# columns\n2\t1\t100\t90000\t\t\n4\t1\t7\t80000\t\t\n");
  ASSERT_EQ(Align({"2", "--write", "verses.tsv", "3"}).status, 0);
  const std::vector<VerseLine> lines = ParseVerseTable(Table());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].chapter, 3);
  EXPECT_EQ(lines[2].row, 2);
  EXPECT_EQ(lines[3].chapter, 4);
}

TEST_F(AlignCommand, RefusesWhatItCannotDoAndLeavesTheTableAsItWas) {
  WriteTable(Before);
  const struct {
    std::vector<std::string> args;
    const char* saying;
  } refusals[] = {
      {{"3", "--write", "verses.tsv", "3"}, "chapter 3's verse picture has 2 rows, not 3"},
      {{"2", "--write", "verses.tsv", "22"}, "CHAPTER must be a chapter number from 0 to 21"},
      {{"0"}, "ROWS must be a number of verses from 1 to 99"},
      {{"3"}, "pauses long enough to end a verse"},
      {{"2", "--write", "missing.tsv", "3"}, "missing.tsv: cannot be opened"},
  };
  for (const auto& refusal : refusals) {
    const Outcome outcome = Align(refusal.args);
    EXPECT_EQ(outcome.status, 1) << refusal.saying;
    EXPECT_NE(outcome.err.find(refusal.saying), std::string::npos) << outcome.err;
  }
  // No refusal may have touched the table.
  EXPECT_EQ(Table(), Before);
  // The new last line is the table's seventh, counting the header and the comment, and gives
  // chapter 5 a row 2 with no row 1.
  WriteTable(Before + "5\t2\t1\t2\t\t\n");
  const Outcome broken = Align({"2", "--write", "verses.tsv", "3"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("line 7: chapter 5 row 2 should be row 1; "), std::string::npos)
      << broken.err;
  EXPECT_NE(broken.err.find("it is left as it was"), std::string::npos) << broken.err;
  // The table that could not be parsed stays byte for byte as written.
  EXPECT_EQ(Table(), Before + "5\t2\t1\t2\t\t\n");
}

}  // namespace
}  // namespace nadrasil::tools
