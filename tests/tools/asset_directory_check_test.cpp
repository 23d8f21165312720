// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>

#include "tools/asset_check/asset_check.h"

namespace nadrasil::tools {
namespace {

namespace fs = std::filesystem;

// A private copy of the shipped assets that a test may break.
class AssetDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("nadrasil-assets-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::copy(NADRASIL_ASSETS_DIR, dir_, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> ProblemsWith(const std::string& file) const {
    std::vector<std::string> rules;
    for (const Problem& problem : CheckAssetDirectory(dir_))
      if (problem.file == dir_ / file) rules.push_back(problem.rule);
    return rules;
  }

  fs::path dir_;
};

TEST_F(AssetDirectory, ShippedAssetsPass) {
  for (const Problem& problem : CheckAssetDirectory(NADRASIL_ASSETS_DIR))
    ADD_FAILURE() << problem.file << ": " << problem.rule;
}

TEST_F(AssetDirectory, NamesAMissingFile) {
  fs::remove(dir_ / "recitation/17.wav");
  const auto problems = CheckAssetDirectory(dir_);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, dir_ / "recitation/17.wav");
  EXPECT_EQ(problems[0].rule, "is missing or unreadable");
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

TEST_F(AssetDirectory, CountsTheWordEndingTatweelAcrossAllTexts) {
  // A second word-ending tatweel in another, otherwise valid text breaks the rule for the set.
  std::string text;
  {
    std::ifstream in(dir_ / "commentary/09.txt", std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t tatweel = text.find('\xDC');
  ASSERT_NE(tatweel, std::string::npos);
  const std::size_t wordEnd = text.find(' ', tatweel);
  ASSERT_NE(wordEnd, std::string::npos);
  text.erase(tatweel, 1);
  text.insert(wordEnd - 1, "\xDC");  // same length and count, now ending a word
  std::ofstream(dir_ / "commentary/09.txt", std::ios::binary | std::ios::trunc) << text;

  bool reported = false;
  for (const Problem& problem : CheckAssetDirectory(dir_))
    reported |=
        problem.file == dir_ / "commentary" && problem.rule.find("tatweel") != std::string::npos;
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace nadrasil::tools
