// SPDX-License-Identifier: GPL-3.0-or-later
// The one test of the assets in assets/ as they are committed: every rule the build's check
// applies, the program holding exactly these files, and what the checks cannot see. Everywhere
// else the code is tested on assets made in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/content_store.h"
#include "content/recitation_clip.h"
#include "tests/support/test_files.h"
#include "tests/tools/wma_block_reader.h"
#include "tools/asset_check/asset_check.h"
#include "tools/asset_check/chapter_figures.h"

namespace nadrasil {
namespace {

using testing::ShippedAsset;

// Each Problem the build's directory check returns becomes its own non-fatal failure naming the
// file and the rule it breaks, so one run reports every problem rather than stopping at the first.
TEST(ShippedAssets, MeetEveryRuleOfTheBuildsCheck) {
  for (const tools::Problem& problem : tools::CheckAssetDirectory(NADRASIL_ASSETS_DIR))
    ADD_FAILURE() << problem.file << ": " << problem.rule;
}

// Every asset id the ContentStore serves is compared byte for byte with the committed file of the
// same id, so a rebuilt store and a changed file cannot drift apart unnoticed.
TEST(ShippedAssets, AreWhatTheProgramHolds) {
  const ContentStore store;
  for (int index = 0; index < AssetCount; ++index) {
    const AssetId id = AssetAt(index);
    const Bytes held = store.AssetBytes(id);
    const std::vector<std::uint8_t> file = ShippedAsset(id);
    // The test stops at a missing file, because comparing against an empty vector would only
    // report a difference and hide the real cause.
    ASSERT_FALSE(file.empty()) << AssetFileName(id);
    // The four-iterator std::equal also fails when the lengths differ, so a truncated or
    // lengthened file is caught, not just changed bytes.
    EXPECT_TRUE(std::equal(held.begin(), held.end(), file.begin(), file.end()))
        << AssetDisplayName(id) << " differs from " << AssetFileName(id);
  }
}

// ---- Commentaries -----------------------------------------------------------------------------

int LinesEndingInASpace(const std::u16string& text) {
  // Counts each " \r\n" in the text. For "a \r\nb\r\nc \r\n" the count is 2. A space before a bare
  // "\n" is not counted.
  int count = 0;
  for (std::size_t at = text.find(u" \r\n"); at != std::u16string::npos;
       at = text.find(u" \r\n", at + 1))
    ++count;
  return count;
}

TEST(ShippedCommentaries, KeepWhatTheBookSaysOfThem) {
  const ContentStore store;
  const std::u16string introduction = store.CommentaryOf(0);
  // These pin the introduction's exact shape: 504 UTF-16 units, 8 line feeds, a final CRLF, a run
  // of six dots and five lines ending in a space.
  EXPECT_EQ(introduction.size(), 504u);
  EXPECT_EQ(std::count(introduction.begin(), introduction.end(), u'\n'), 8);
  EXPECT_TRUE(introduction.ends_with(u"\r\n"));
  EXPECT_NE(introduction.find(u"......"), std::u16string::npos);
  EXPECT_EQ(LinesEndingInASpace(introduction), 5);
  EXPECT_TRUE(store.CommentaryOf(21).ends_with(u". \r\n"));
  EXPECT_EQ(LinesEndingInASpace(store.CommentaryOf(16)), 4);
  const std::u16string nineteen = store.CommentaryOf(19);
  EXPECT_EQ(std::count(nineteen.begin(), nineteen.end(), u'\u0640'), 0);  // tatweel
  EXPECT_EQ(std::count(nineteen.begin(), nineteen.end(), u'\u064B'), 2);  // fathatan
}

// ---- Recitations ------------------------------------------------------------------------------

double Rms(std::span<const std::int16_t> samples) {
  // The squares are summed in double because an int16 squared reaches 2^30, and a sum over many
  // samples would overflow an int. An empty span yields 0 instead of dividing by zero.
  double sum = 0;
  for (std::int16_t s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

TEST(ShippedClips, EachDecodesToTheSampleCountItAnnouncesAndHoldsSound) {
  const ContentStore store;
  for (int chapter = 0; chapter < ChapterCount; ++chapter) {
    SCOPED_TRACE("chapter " + std::to_string(chapter));
    const Bytes clip = store.ClipOf(chapter);
    const ClipDecoding decoding = DecodeClipBlocks(clip);
    EXPECT_TRUE(decoding.failedBlocks.empty());
    // Header bytes 56 to 59 are read as a little-endian 32-bit count. The top byte is widened to
    // uint32 before the shift by 24, so a byte of 0x80 or more cannot land in int's sign bit.
    const std::uint32_t announced =
        clip[56] | clip[57] << 8 | clip[58] << 16 | std::uint32_t(clip[59]) << 24;
    EXPECT_EQ(decoding.clip.samples.size(), announced);
    // An RMS above 300 on the 16-bit scale rules out silent or nearly silent clips.
    EXPECT_GT(Rms(decoding.clip.samples), 300.0) << "a recitation, not silence";
  }
}

TEST(ShippedClips, ShortestAndLongestHaveTheirLengths) {
  const ContentStore store;
  EXPECT_EQ(DecodeClip(store.ClipOf(17)).samples.size(), 71680u);  // 8.960 s
  EXPECT_EQ(DecodeClip(store.ClipOf(2)).samples.size(), 332800u);  // 41.600 s
}

TEST(ShippedClips, TenAndFourteenHaveOneLengthAndDifferentSound) {
  const ContentStore store;
  // Both clips have the same stored size and the same decoded length. Comparing the samples then
  // shows that equal length does not mean one clip was shipped twice.
  EXPECT_EQ(store.ClipOf(10).size(), 18692u);
  EXPECT_EQ(store.ClipOf(14).size(), 18692u);
  const PcmClip a = DecodeClip(store.ClipOf(10)), b = DecodeClip(store.ClipOf(14));
  ASSERT_EQ(a.samples.size(), 148992u);
  ASSERT_EQ(b.samples.size(), 148992u);
  EXPECT_NE(a.samples, b.samples);
}

// Read with the tests' own reader of the block format, not the decoder's.
TEST(ShippedClips, EveryBlockEndsWithinItsBitsAndPadsWithZeros) {
  const ContentStore store;
  int coded = 0;
  for (int chapter = 0; chapter < ChapterCount; ++chapter) {
    const Bytes clip = store.ClipOf(chapter);
    // The loop walks 64-byte blocks from the end of the header. The bound at + 64 <= size skips
    // any trailing partial block. A block holds 512 bits, the limit checked for bitsUsed below.
    for (std::size_t at = ClipHeaderBytes, block = 0; at + 64 <= clip.size(); at += 64, ++block) {
      const tools::testing::ReadBlock read = tools::testing::ReadWmaBlock(clip.subspan(at, 64));
      EXPECT_EQ(read.error, "") << "chapter " << chapter << " block " << block;
      EXPECT_LE(read.bitsUsed, 512) << "chapter " << chapter << " block " << block;
      EXPECT_TRUE(read.paddingIsZero) << "chapter " << chapter << " block " << block;
      coded += read.coded;
    }
  }
  // coded is summed over every block of every chapter, so this is one threshold for the whole set
  // of clips.
  EXPECT_GT(coded, 3000) << "the clips should be mostly sound";
}

}  // namespace
}  // namespace nadrasil
