// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "tests/support/jpeg_fixtures.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/scratch_folder.h"
#include "tests/tools/clip_fixtures.h"
#include "tests/tools/commentary_fixtures.h"
#include "tests/tools/verse_table_fixtures.h"
#include "tools/asset_check/asset_check.h"
#include "tools/asset_check/chapter_figures.h"

namespace nadrasil::tools {
namespace {

namespace fs = std::filesystem;

// The bytes of a complete set of assets made here, each meeting its rules and figures, no two
// of one kind alike: pictures of their sizes, the icon and speaker fixtures, the commentary
// fixtures and clips of each chapter's length.
std::vector<std::uint8_t> FixtureAsset(AssetId id) {
  const int n = id.chapter;
  switch (id.kind) {
    case AssetKind::MainArt:
      return nadrasil::testing::EncodeJpeg(
          nadrasil::testing::TexturedPicture(MainArtWidth, MainArtHeight));
    case AssetKind::WindowIcon:
      return nadrasil::testing::FixtureWindowIcon();
    case AssetKind::SpeakerPicture:
      return nadrasil::testing::FixtureSpeakerPicture();
    case AssetKind::VerseImage:
      return nadrasil::testing::EncodeJpeg(
          nadrasil::testing::TexturedPicture(VerseImageWidth, VerseImageHeight, n));
    case AssetKind::CommentaryText:
      return testing::FixtureCommentary(n);
    case AssetKind::RecitationClip:
      return testing::FixtureClip(Figures[n].clipBlocks, 1000 + 300 * n);
    case AssetKind::VerseTable:
      return testing::FixtureVerseTable();
  }
  return {};
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A private copy of the fixture set that a test may break.
class AssetDirectory : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixtures_ = new std::vector<std::vector<std::uint8_t>>;
    for (int index = 0; index < AssetCount; ++index)
      fixtures_->push_back(FixtureAsset(AssetAt(index)));
  }
  static void TearDownTestSuite() { delete fixtures_; }
  void SetUp() override {
    for (int index = 0; index < AssetCount; ++index)
      WriteFile(dir_ / AssetFileName(AssetAt(index)), (*fixtures_)[std::size_t(index)]);
  }

  std::vector<std::string> ProblemsWith(const std::string& file) const {
    std::vector<std::string> rules;
    for (const Problem& problem : CheckAssetDirectory(dir_))
      if (problem.file == dir_ / file) rules.push_back(problem.rule);
    return rules;
  }

  static std::vector<std::vector<std::uint8_t>>* fixtures_;
  const nadrasil::testing::ScratchFolder scratch_{"assets"};
  const fs::path dir_ = scratch_.Path();
};
std::vector<std::vector<std::uint8_t>>* AssetDirectory::fixtures_ = nullptr;

// Keeps the cases below honest: the set as made has no problem.
TEST_F(AssetDirectory, ACompleteSetPasses) {
  for (const Problem& problem : CheckAssetDirectory(dir_))
    ADD_FAILURE() << problem.file << ": " << problem.rule;
}

TEST_F(AssetDirectory, NamesAMissingFile) {
  fs::remove(dir_ / "recitation/17.wav");
  const auto problems = CheckAssetDirectory(dir_);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, dir_ / "recitation/17.wav");
  EXPECT_EQ(problems[0].rule, "cannot be opened: No such file or directory");
}

TEST_F(AssetDirectory, NamesTwoAssetsOfOneKindThatAreEqual) {
  fs::copy_file(dir_ / "verse/03.jpg", dir_ / "verse/04.jpg", fs::copy_options::overwrite_existing);
  const auto rules = ProblemsWith("verse/04.jpg");
  ASSERT_FALSE(rules.empty());
  EXPECT_NE(rules.back().find("verse/03.jpg"), std::string::npos) << rules.back();
  EXPECT_NE(rules.back().find("no two assets"), std::string::npos) << rules.back();
}

TEST_F(AssetDirectory, NamesTheFileWhoseBytesBreakItsFormat) {
  std::ofstream(dir_ / "main_art.jpg", std::ios::binary | std::ios::trunc) << "not a picture";
  std::ofstream(dir_ / "commentary/05.txt", std::ios::binary | std::ios::app) << "x";
  EXPECT_FALSE(ProblemsWith("main_art.jpg").empty());
  EXPECT_FALSE(ProblemsWith("commentary/05.txt").empty());
  EXPECT_TRUE(ProblemsWith("commentary/06.txt").empty());
}

TEST_F(AssetDirectory, HoldsTheVerseTableToTheRecitationsSound) {
  // Chapter 3's clip made one long vowel: the boundary between its two verses is no pause.
  const std::vector<std::int16_t> voice =
      nadrasil::testing::SyntheticVowel(double(Figures[3].clipBlocks - 1) * 512 / 8000, 6000);
  WriteFile(dir_ / "recitation/03.wav", wma::EncodeClip(voice, Figures[3].clipBlocks));
  const auto rules = ProblemsWith("verses.tsv");
  ASSERT_EQ(rules.size(), 1u) << ::testing::PrintToString(rules);
  EXPECT_TRUE(rules[0].starts_with("chapter 3 row 2: the boundary before it")) << rules[0];
  EXPECT_TRUE(ProblemsWith("recitation/03.wav").empty());
}

// The rules that hold for the commentaries as a set, each broken through a text that on its own
// is still valid.
class CommentarySet : public AssetDirectory {
 protected:
  // Writes the chapter's commentary changed by `change` and tells whether the set is reported
  // for a rule that says `rule`.
  bool SetReported(int chapter, const std::function<void(std::vector<std::uint8_t>&)>& change,
                   const std::string& rule) {
    std::vector<std::uint8_t> text = testing::FixtureCommentary(chapter);
    change(text);
    EXPECT_TRUE(CheckCommentary(text, chapter).empty()) << "the text alone must stay valid";
    WriteFile(dir_ / AssetFileName({AssetKind::CommentaryText, chapter}), text);
    for (const Problem& problem : CheckAssetDirectory(dir_))
      if (problem.file == dir_ / "commentary" && problem.rule.find(rule) != std::string::npos)
        return true;
    return false;
  }

  static std::vector<std::uint8_t>::iterator FirstTatweel(std::vector<std::uint8_t>& text) {
    return std::find(text.begin(), text.end(), std::uint8_t(testing::TatweelByte));
  }
};

TEST_F(CommentarySet, WantsOneTatweelEndingAWordNotNone) {
  // The set's one word-ending tatweel, made to stretch its word.
  EXPECT_TRUE(SetReported(
      testing::WordEndingTatweelChapter,
      [](auto& text) { std::iter_swap(FirstTatweel(text) - 1, FirstTatweel(text)); },
      "have 0 tatweel ending a word"));
}

TEST_F(CommentarySet, WantsOneTatweelEndingAWordNotTwo) {
  // A stretching tatweel in another text, made to end its word.
  EXPECT_TRUE(SetReported(
      testing::WidestLineChapter,
      [](auto& text) { std::iter_swap(FirstTatweel(text), FirstTatweel(text) + 1); },
      "have 2 tatweel ending a word"));
}

TEST_F(CommentarySet, WantsOneLineOfTheWidestLength) {
  // A letter in the first word of the widest line (the first) moved into the next line's.
  EXPECT_TRUE(SetReported(
      testing::WidestLineChapter,
      [](auto& text) {
        text.erase(text.begin() + 3);
        const auto nextLine = std::find(text.begin(), text.end(), std::uint8_t('\n')) + 1;
        text.insert(nextLine + 3, std::uint8_t(0xC8));
      },
      "have a longest line of 84 characters"));
}

}  // namespace
}  // namespace nadrasil::tools
