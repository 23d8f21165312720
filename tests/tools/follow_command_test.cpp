// SPDX-License-Identifier: GPL-3.0-or-later
// nadrasil-assets follow: a synthetic learner who skips the first of chapter 3's two verses.
#include <gtest/gtest.h>
#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/synthetic_learner.h"
#include "tools/nadrasil_assets/commands.h"
#include "tools/wma/pcm_wav.h"

namespace nadrasil::tools {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string out, err;
};

Outcome Follow(std::vector<std::string> args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = RunFollow(views);
  std::string out = ::testing::internal::GetCapturedStdout();
  return {status, out, ::testing::internal::GetCapturedStderr()};
}

// Follows `chapter` recited by a synthetic learner who skips a verse, `snr` dB over white noise,
// with the command's `options`.
Outcome FollowSkippingLearner(int chapter, double snr, unsigned seed,
                              const std::vector<std::string>& options = {}) {
  std::string folder = (fs::temp_directory_path() / "nadrasil-follow-XXXXXX").string();
  if (!mkdtemp(folder.data())) return {-1, "", "no scratch folder"};
  const fs::path wav = fs::path(folder) / "learner.wav";
  const testing::LearnerRecording learner =
      testing::MakeLearner(chapter, {"m3", 95, 30}, testing::Slip::SkipVerse, snr, seed);
  const std::vector<std::uint8_t> bytes = WritePcmWav(learner.pcm, 8000, 1);
  std::ofstream(wav, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::vector<std::string> args{std::to_string(chapter), wav.string()};
  args.insert(args.end(), options.begin(), options.end());
  Outcome outcome = Follow(args);
  fs::remove_all(folder);
  return outcome;
}

TEST(FollowCommand, PrintsEachEventThenEachVersesOutcome) {
  const Outcome outcome = FollowSkippingLearner(3, testing::Clean, 5);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // "SECONDS skip 1", then verse 2's start, before the summary.
  EXPECT_NE(outcome.out.find(" skip 1\n"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find(" start 2\n"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("verse 1: skipped\nverse 2: clean\n"), std::string::npos)
      << outcome.out;
  // Listened for from the second verse, the same recital skips nothing.
  const Outcome fromSecond = FollowSkippingLearner(3, testing::Clean, 5, {"--from", "2"});
  ASSERT_EQ(fromSecond.status, 0) << fromSecond.err;
  EXPECT_EQ(fromSecond.out.find(" skip "), std::string::npos) << fromSecond.out;
  EXPECT_NE(fromSecond.out.find(" start 2\n"), std::string::npos) << fromSecond.out;
  EXPECT_TRUE(fromSecond.out.ends_with("\nverse 2: clean\n")) << fromSecond.out;
  EXPECT_EQ(fromSecond.out.find("verse 1:"), std::string::npos) << fromSecond.out;
}

// Through a voice 10 dB over white noise chapter 0's second verse skipped is only likely, and is
// printed so.
TEST(FollowCommand, PrintsASoftSlipWithAQuestionMark) {
  const Outcome outcome = FollowSkippingLearner(0, 10, 16);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find(" skip? 2\n"), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.out.find(" skip 2\n"), std::string::npos) << outcome.out;
}

TEST(FollowCommand, RefusesWhatItCannotFollow) {
  EXPECT_EQ(Follow({"3"}).status, 2);
  EXPECT_EQ(Follow({"22", "x.wav"}).status, 1);
  EXPECT_EQ(Follow({"3", "x.wav", "--from"}).status, 2);
  for (const char* verse : {"0", "3", "two"}) {
    const Outcome outcome = Follow({"3", "x.wav", "--from", verse});
    EXPECT_EQ(outcome.status, 1) << verse;
    EXPECT_NE(outcome.err.find("from 1 to 2"), std::string::npos) << outcome.err;
  }
  const Outcome missing = Follow({"3", "/nonexistent/learner.wav"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("learner.wav"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace nadrasil::tools
