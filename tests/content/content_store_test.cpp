// SPDX-License-Identifier: GPL-3.0-or-later
// The store on a table of small assets made here, each of which tells by its size or its bytes
// which asset it is. What the shipped assets hold is checked in tests/assets/.
#include "content/content_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/jpeg_fixtures.h"
#include "tests/support/picture_fixtures.h"

namespace nadrasil {
namespace {

using testing::EncodeJpeg;
using testing::PlainPicture;

// The main art is one flat colour, so a decoded pixel can be checked against it within JPEG's
// rounding.
constexpr Rgb ArtColour{200, 40, 40};

// Chapter n's commentary: n + 1 behs, then a space, alef, tatweel, lam, the three harakat and
// every mark, a line-end space and CR LF.
std::string CommentaryBytes(int chapter) {
  // The run of behs grows with the chapter, so no two chapters' commentaries are alike and a
  // mixed-up chapter shows as a wrong length.
  return std::string(std::size_t(chapter) + 1, '\xC8') + " \xC7\xDC\xE1\xF0\xF5\xF8.():- \r\n";
}
// This is what CommentaryOf must return for the same chapter: one UTF-16 unit for each byte of
// CommentaryBytes, in order. Both are n + 16 long; chapter 3 gives 19.
std::u16string CommentaryText(int chapter) {
  return std::u16string(std::size_t(chapter) + 1, u'\u0628') +
         u" \u0627\u0640\u0644\u064B\u064F\u0651.():- \r\n";
}

// Two rows of chapter 3, the second with no text typed, and one row of chapter 8.
constexpr std::string_view VerseTableBytes =
    "# chapter\trow\tfirst\tlast\tfirst half\tsecond half\n"
    "3\t1\t2000\t60000\t\xD9\x88\xD8\xA7\t\xD8\xA8\n"
    "3\t2\t64000\t140000\t\t\n"
    "8\t1\t1000\t80000\t\xD9\x84\t\xD9\x85\xD9\x8E\n";

// Builds one small file for every asset index into files_ and points table_ at them. A test that
// alters a file must call RebuildTable before Store, since resizing a vector can move its bytes.
class FixtureStore : public ::testing::Test {
 protected:
  FixtureStore() {
    // Visiting every index gives the store a full table. A per-book asset is built once, and a
    // per-chapter asset once for each chapter.
    for (int index = 0; index < AssetCount; ++index) {
      const AssetId id = AssetAt(index);
      std::vector<std::uint8_t>& bytes = files_[std::size_t(index)];
      switch (id.kind) {
        case AssetKind::MainArt:
          bytes = EncodeJpeg(PlainPicture(30, 20, ArtColour));
          break;
        case AssetKind::WindowIcon:
          bytes = testing::FixtureWindowIcon();
          break;
        case AssetKind::SpeakerPicture:
          bytes = testing::FixtureSpeakerPicture();
          break;
        case AssetKind::VerseImage:  // as wide as 8 + its chapter
          // The width alone tells the chapter: chapter 0 is 8 pixels wide and chapter 21 is 29.
          bytes = EncodeJpeg(PlainPicture(8 + id.chapter, 4, {250, 250, 240}));
          break;
        case AssetKind::CommentaryText: {
          const std::string text = CommentaryBytes(id.chapter);
          bytes.assign(text.begin(), text.end());
          break;
        }
        case AssetKind::RecitationClip:  // the store hands clips out without looking into them
          // A clip of chapter n is n + 4 bytes, each equal to n; chapter 0 gives four zero bytes.
          bytes.assign(std::size_t(id.chapter) + 4, std::uint8_t(id.chapter));
          break;
        case AssetKind::VerseTable:
          bytes.assign(VerseTableBytes.begin(), VerseTableBytes.end());
          break;
      }
    }
    // The table is filled only after every file exists, so each entry refers to final storage.
    RebuildTable();
  }

  void RebuildTable() {
    for (int index = 0; index < AssetCount; ++index) table_[index] = files_[std::size_t(index)];
  }
  // The id must be one AssetIndex knows, because its result is dereferenced directly.
  std::vector<std::uint8_t>& File(AssetId id) { return files_[std::size_t(*AssetIndex(id))]; }
  // A store is made on demand, so a test can alter files and rebuild the table first.
  ContentStore Store() const { return ContentStore(table_); }

  // Sized to AssetCount up front, so files_[index] exists for every index the constructor visits.
  std::vector<std::vector<std::uint8_t>> files_ =
      std::vector<std::vector<std::uint8_t>>(AssetCount);
  AssetTable table_;
};

TEST_F(FixtureStore, HandsOutEachChaptersOwnAssets) {
  const ContentStore store = Store();
  for (int n = 0; n < ChapterCount; ++n) {
    SCOPED_TRACE("chapter " + std::to_string(n));
    // A width of 8 + n shows that chapter n was decoded from its own file.
    const Xrgb32Image verse = store.VerseImageOf(n);
    EXPECT_EQ(verse.width, 8 + n);
    EXPECT_EQ(verse.height, 4);
    // Every byte one character, CR LF, tatweel, harakat and the line-end space kept.
    EXPECT_EQ(store.CommentaryOf(n), CommentaryText(n));
    const Bytes clip = store.ClipOf(n);
    // An equal data pointer shows the clip is handed out as a view over the table's bytes, not as
    // a copy.
    EXPECT_EQ(clip.data(), File({AssetKind::RecitationClip, n}).data());
    EXPECT_EQ(clip.size(), std::size_t(n) + 4);
    // AssetBytes must land on the same file as the per-chapter accessors for each kind.
    for (AssetKind kind :
         {AssetKind::VerseImage, AssetKind::CommentaryText, AssetKind::RecitationClip})
      EXPECT_EQ(store.AssetBytes({kind, n}).data(), File({kind, n}).data());
  }
}

TEST_F(FixtureStore, DecodesTheMainArt) {
  // The picture keeps its encoded 30x20 size. Two opposite corners are checked within 3 of the
  // source colour, because JPEG is lossy.
  const RgbImage art = Store().MainArtImage();
  ASSERT_EQ(art.width, 30);
  ASSERT_EQ(art.height, 20);
  for (const Rgb c : {art.PixelAt(0, 0), art.PixelAt(29, 19)}) {
    EXPECT_NEAR(c.red, ArtColour.red, 3);
    EXPECT_NEAR(c.green, ArtColour.green, 3);
    EXPECT_NEAR(c.blue, ArtColour.blue, 3);
  }
}

// Index 0 must be the 32-pixel image and index 1 the 16-pixel one. Each pixel's transparency and
// palette colour must match what the fixture drew.
TEST_F(FixtureStore, DecodesTheIconLargeImageFirstWithItsMask) {
  const auto icons = Store().WindowIconImages();
  for (int i : {0, 1}) {
    const IconImage& icon = icons[i];
    const int size = i == 0 ? 32 : 16;
    ASSERT_EQ(icon.image.width, size);
    ASSERT_EQ(icon.image.height, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        EXPECT_EQ(icon.IsTransparent(x, y), testing::FixtureIconTransparent(size, x, y))
            << size << ": " << x << "," << y;
        EXPECT_EQ(icon.image.PixelAt(x, y),
                  testing::StandardPalette[testing::FixtureIconColour(size, x, y)])
            << size << ": " << x << "," << y;
      }
  }
}

// Every pixel is compared, so a picture flipped upside down or shifted by a row fails.
TEST_F(FixtureStore, DecodesTheSpeakerPictureTopRowFirst) {
  const RgbImage speaker = Store().SpeakerPictureImage();
  ASSERT_EQ(speaker.width, 32);
  ASSERT_EQ(speaker.height, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      EXPECT_EQ(speaker.PixelAt(x, y), testing::FixtureSpeakerPixel(x, y)) << x << "," << y;
}

TEST_F(FixtureStore, ChapterOutsideTheBookIsAClearError) {
  // -1 and 22 lie just outside 0 to 21. The commentary error must name both the asset kind and the
  // chapter asked for.
  const ContentStore store = Store();
  for (int n : {-1, 22}) {
    EXPECT_THROW(store.VerseImageOf(n), ContentError);
    EXPECT_THROW(store.ClipOf(n), ContentError);
    try {
      store.CommentaryOf(n);
      ADD_FAILURE() << "no error for chapter " << n;
    } catch (const ContentError& error) {
      EXPECT_NE(std::string(error.what()).find("CommentaryText"), std::string::npos)
          << error.what();
      EXPECT_NE(std::string(error.what()).find(std::to_string(n)), std::string::npos)
          << error.what();
    }
  }
}

// The three single assets take indices 0 to 2. After them come 22 verse images (3 to 24), 22
// commentaries (25 to 46) and 22 clips (47 to 68), with the verse table at 69, just past the
// book's 69.
TEST(AssetIds, TheBooksAssetsKeepTheirPlacesAndTheVerseTableComesLast) {
  EXPECT_EQ(BookAssetCount, 69);
  EXPECT_EQ(AssetAt(0), (AssetId{AssetKind::MainArt}));
  EXPECT_EQ(AssetAt(3), (AssetId{AssetKind::VerseImage, 0}));
  EXPECT_EQ(AssetAt(46), (AssetId{AssetKind::CommentaryText, 21}));
  EXPECT_EQ(AssetAt(47), (AssetId{AssetKind::RecitationClip, 0}));
  EXPECT_EQ(AssetAt(68), (AssetId{AssetKind::RecitationClip, 21}));
  EXPECT_EQ(AssetAt(69), (AssetId{AssetKind::VerseTable}));
  EXPECT_EQ(AssetFileName(AssetAt(69)), "verses.tsv");
  for (int index = 0; index < AssetCount; ++index) EXPECT_EQ(AssetIndex(AssetAt(index)), index);
  // A per-chapter kind with chapter 22 has no index.
  EXPECT_EQ(AssetIndex({AssetKind::VerseTable, 40}), 69) << "a single asset ignores the chapter";
  EXPECT_EQ(AssetIndex({AssetKind::CommentaryText, 22}), std::nullopt);
}

TEST_F(FixtureStore, HandsOutEachChaptersVerseLinesInRowOrder) {
  const ContentStore store = Store();
  // The second row's empty halves come back as empty strings and are not refused.
  const std::vector<VerseLine> three = store.VersesOf(3);
  ASSERT_EQ(three.size(), 2u);
  EXPECT_EQ(three[0], (VerseLine{3, 1, 2000, 60000, u"\u0648\u0627", u"\u0628"}));
  EXPECT_EQ(three[1], (VerseLine{3, 2, 64000, 140000, u"", u""}));
  const std::vector<VerseLine> eight = store.VersesOf(8);
  ASSERT_EQ(eight.size(), 1u);
  EXPECT_EQ(eight[0], (VerseLine{8, 1, 1000, 80000, u"\u0644", u"\u0645\u064E"}));
  // A chapter with no rows in the table gives an empty list, not an error.
  EXPECT_TRUE(store.VersesOf(0).empty());
}

TEST_F(FixtureStore, VerseLinesOfAChapterOutsideTheBookOrFromABrokenTableAreAClearError) {
  for (int n : {-1, 22}) EXPECT_THROW(Store().VersesOf(n), ContentError) << "chapter " << n;
  File({AssetKind::VerseTable}).push_back('x');
  RebuildTable();
  const ContentStore broken = Store();
  std::string message;
  // If nothing is thrown, message stays empty and both finds fail, so a missing error is caught
  // too.
  try {
    broken.VersesOf(3);
  } catch (const ContentError& error) {
    message = error.what();
  }
  EXPECT_NE(message.find("VerseTable (verses.tsv)"), std::string::npos) << message;
  EXPECT_NE(message.find("line 5"), std::string::npos) << message;
}

// Returns the ContentError text, or "no error" when the call returns, so a find on the result
// fails both for a wrong message and for no throw. Any other exception type passes through.
std::string MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ContentError& error) {
    return error.what();
  }
  return "no error";
}

TEST_F(FixtureStore, AnAssetThatFailsToDecodeIsNamedInTheError) {
  std::vector<std::uint8_t>& verse = File({AssetKind::VerseImage, 7});
  // Halving the JPEG cuts off its end, and three bytes are too few to be an icon or a bitmap.
  verse.resize(verse.size() / 2);
  File({AssetKind::WindowIcon}) = {1, 2, 3};
  File({AssetKind::SpeakerPicture}) = {1, 2, 3};
  RebuildTable();
  const ContentStore broken = Store();

  // The verse error names the kind, the chapter and the two-digit file name.
  EXPECT_NE(MessageOf([&] { broken.VerseImageOf(7); }).find("VerseImage 7 (verse/07.jpg)"),
            std::string::npos);
  EXPECT_NE(MessageOf([&] { broken.WindowIconImages(); }).find("WindowIcon"), std::string::npos);
  EXPECT_NE(MessageOf([&] { broken.SpeakerPictureImage(); }).find("SpeakerPicture"),
            std::string::npos);
  // Only chapter 7's file was broken; chapter 6 must still decode, so one bad asset does not spoil
  // others.
  EXPECT_NO_THROW(broken.VerseImageOf(6));
}

TEST_F(FixtureStore, AnIconWithoutItsTwoImagesInOrderIsRefused) {
  // Each image is white with a transparent first column; only the sizes and their order vary.
  const auto picture = [](int size) {
    return testing::IconPicture{size, [](int, int) { return testing::PaletteWhite; },
                                [](int x, int) { return x == 0; }};
  };
  // Two cases are refused: 16 before 32 puts the large image second, and a lone 32 lacks the
  // second image.
  for (const std::vector<testing::IconPicture>& images :
       {std::vector{picture(16), picture(32)}, std::vector{picture(32)}}) {
    File({AssetKind::WindowIcon}) = testing::Ico(images);
    RebuildTable();
    const ContentStore store = Store();
    EXPECT_NE(MessageOf([&] { store.WindowIconImages(); }).find("WindowIcon"), std::string::npos)
        << images.size() << " image(s)";
  }
}

}  // namespace
}  // namespace nadrasil
