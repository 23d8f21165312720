// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/tools/clip_fixtures.h"
#include "tools/asset_check/asset_check.h"
#include "tools/asset_check/chapter_figures.h"

extern "C" {
#include <libavutil/log.h>
}

namespace nadrasil::tools {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds a fixture clip with exactly the block count the chapter's figures give, so each case
// starts from a clip the check accepts.
std::vector<std::uint8_t> FixtureClip(int chapter) {
  return testing::FixtureClip(Figures[chapter].clipBlocks);
}

// An empty message list is a pass, whatever the chapter's length.
TEST(ClipCheck, PassesAClipOfTheChaptersLength) {
  for (int chapter : {2, 9, 17})
    EXPECT_THAT(CheckClip(FixtureClip(chapter), chapter), ElementsAre());
}

// Chapter 2's count is reported both in blocks and in samples, and 650 × 512 = 332800 gives 512
// samples per block.
TEST(ClipCheck, WantsTheChaptersBlockCount) {
  EXPECT_THAT(CheckClip(FixtureClip(17), 2),
              ElementsAre("has 140 blocks of 64 bytes, chapter 2 needs 650 (332800 samples)"));
  // Ten and fourteen have one length, so either fits the other's count.
  EXPECT_THAT(CheckClip(FixtureClip(10), 14), ElementsAre());
}

TEST(ClipCheck, ReportsTheLayoutFault) {
  auto clip = FixtureClip(8);
  clip[42] = 1;  // encode options
  EXPECT_THAT(CheckClip(clip, 8),
              ElementsAre(HasSubstr("encode options at offset 42 is 1, expected 0")));
  // One message is still expected after dropping the last byte, even though offset 42 still holds
  // 1. So only the RIFF size fault at offset 4 is reported here.
  clip.pop_back();
  EXPECT_THAT(CheckClip(clip, 8), ElementsAre(HasSubstr("RIFF size at offset 4")));
}

TEST(ClipCheck, ReportsBlocksTheDecoderRejects) {
  // The decoder logs its complaints through libavutil. The level is saved and silenced for the
  // broken blocks, then restored after the check.
  const int level = av_log_get_level();
  av_log_set_level(AV_LOG_QUIET);
  auto clip = FixtureClip(9);
  // Coded, gain 60, LSP indices 0, then an escaped level 1 whose run of 511 throws it past bin 465.
  constexpr std::array<std::uint8_t, 10> overrun{0xBB, 0x00, 0x00, 0x00, 0x00,
                                                 0x07, 0x80, 0x80, 0x7F, 0xF0};
  // Block b is overwritten from byte 68 + 64 × b. For example, block 5 starts at 388 and block 77
  // at 4996, and only their first 10 bytes change.
  for (int block : {5, 77})
    std::copy(overrun.begin(), overrun.end(), clip.begin() + 68 + 64 * block);
  // The count comes first, then the failing block indices in ascending order.
  EXPECT_THAT(CheckClip(clip, 9), ElementsAre("2 of its blocks do not decode (blocks 5, 77)"));
  av_log_set_level(level);
}

}  // namespace
}  // namespace nadrasil::tools
