// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/content_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tools/asset_check/chapter_figures.h"

namespace nadrasil {
namespace {

using tools::Figures;

const ContentStore& Store() {
  static const ContentStore store;
  return store;
}

struct TextFigures {
  int lines = 0;
  int linesEndingInSpace = 0;
  int longestLine = 0;
  tools::MarkCounts marks{};
  int openParentheses = 0;
  int closeParentheses = 0;
  int others = 0;  // anything that is neither letter, space, line end nor a known mark
};

bool IsArabicLetter(char16_t c) {
  return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A);
}

TextFigures Measure(const std::u16string& text) {
  TextFigures f;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    switch (c) {
      case u'\r':
        if (i + 1 < text.size() && text[i + 1] == u'\n') {
          ++f.lines;
          f.longestLine = std::max<int>(f.longestLine, static_cast<int>(i - lineStart));
          if (i > lineStart && text[i - 1] == u' ') ++f.linesEndingInSpace;
          lineStart = i + 2;
          ++i;
        } else {
          ++f.others;
        }
        break;
      case u'\u0640':
        ++f.marks.tatweel;
        break;
      case u'\u064B':
        ++f.marks.fathatan;
        break;
      case u'\u064F':
        ++f.marks.damma;
        break;
      case u'\u0651':
        ++f.marks.shadda;
        break;
      case u'.':
        ++f.marks.fullStop;
        break;
      case u':':
        ++f.marks.colon;
        break;
      case u'-':
        ++f.marks.hyphenMinus;
        break;
      case u'(':
        ++f.openParentheses;
        break;
      case u')':
        ++f.closeParentheses;
        break;
      case u' ':
        break;
      default:
        if (!IsArabicLetter(c)) ++f.others;
    }
  }
  return f;
}

TEST(ContentStore, CommentariesMeetEveryFigureOfTheirChapter) {
  int longest = 0;
  for (const tools::ChapterFigures& expected : Figures) {
    const int n = expected.chapter;
    SCOPED_TRACE("chapter " + std::to_string(n));
    const std::u16string text = Store().CommentaryOf(n);
    EXPECT_EQ(static_cast<int>(text.size()), expected.commentaryBytes);
    EXPECT_EQ(text.size(), Store().AssetBytes({AssetKind::CommentaryText, n}).size());
    const TextFigures f = Measure(text);
    EXPECT_EQ(f.lines, expected.commentaryLines);
    EXPECT_EQ(f.linesEndingInSpace, expected.linesEndingInSpace);
    EXPECT_EQ(f.marks.tatweel, expected.marks.tatweel);
    EXPECT_EQ(f.marks.fathatan, expected.marks.fathatan);
    EXPECT_EQ(f.marks.damma, expected.marks.damma);
    EXPECT_EQ(f.marks.shadda, expected.marks.shadda);
    EXPECT_EQ(f.marks.fullStop, expected.marks.fullStop);
    EXPECT_EQ(f.marks.colon, expected.marks.colon);
    EXPECT_EQ(f.marks.hyphenMinus, expected.marks.hyphenMinus);
    EXPECT_EQ(f.openParentheses, expected.marks.parenthesisPairs);
    EXPECT_EQ(f.closeParentheses, expected.marks.parenthesisPairs);
    EXPECT_EQ(f.others, 0);
    EXPECT_LE(f.longestLine, 85);
    longest = std::max(longest, f.longestLine);
    EXPECT_TRUE(text.ends_with(n == 21 ? u". \r\n" : u".\r\n"));
    EXPECT_EQ(text.find(u"\r\n\r\n"), std::u16string::npos) << "no empty line";
  }
  EXPECT_EQ(longest, 85);
}

TEST(ContentStore, CommentaryOfTheIntroductionKeepsItsLineEndSpaces) {
  const std::u16string text = Store().CommentaryOf(0);
  EXPECT_EQ(text.size(), 504u);
  EXPECT_NE(text.find(u"......"), std::u16string::npos);
  EXPECT_EQ(Measure(Store().CommentaryOf(16)).linesEndingInSpace, 4);
  EXPECT_EQ(Measure(Store().CommentaryOf(19)).marks.tatweel, 0);
}

TEST(ContentStore, PicturesHaveTheirSizes) {
  const RgbImage art = Store().MainArtImage();
  EXPECT_EQ(art.width, 573);
  EXPECT_EQ(art.height, 449);
  EXPECT_EQ(art.pixels.size(), 573u * 449 * 3);
  for (int n = 0; n < ChapterCount; ++n) {
    const RgbImage verse = Store().VerseImageOf(n);
    EXPECT_EQ(verse.width, 554) << n;
    EXPECT_EQ(verse.height, 162) << n;
  }
}

int Brightness(Rgb c) { return (c.red + c.green + c.blue) / 3; }

TEST(ContentStore, VersePicturesAreDarkOnLightWithEmptyAreaBelowTheLastRow) {
  // One row of about 32 px, then nothing but the light ground down to the frame.
  for (int n : {8, 9, 12, 17}) {
    const RgbImage verse = Store().VerseImageOf(n);
    int darkBelowRow = 0;
    for (int y = 45; y < 150; ++y)
      for (int x = 10; x < 544; ++x) darkBelowRow += Brightness(verse.PixelAt(x, y)) < 128;
    EXPECT_EQ(darkBelowRow, 0) << "chapter " << n;
    int darkInRow = 0;
    for (int y = 3; y < 30; ++y)
      for (int x = 10; x < 544; ++x) darkInRow += Brightness(verse.PixelAt(x, y)) < 128;
    EXPECT_GT(darkInRow, 100) << "chapter " << n;
  }
}

TEST(ContentStore, WindowIconIsThirtyTwoThenSixteenInBlackWhiteAndTransparency) {
  const auto icons = Store().WindowIconImages();
  EXPECT_EQ(icons[0].image.width, 32);
  EXPECT_EQ(icons[0].image.height, 32);
  EXPECT_EQ(icons[1].image.width, 16);
  EXPECT_EQ(icons[1].image.height, 16);
  for (const IconImage& icon : icons) {
    int transparent = 0, black = 0, white = 0;
    for (int y = 0; y < icon.image.height; ++y)
      for (int x = 0; x < icon.image.width; ++x) {
        if (icon.IsTransparent(x, y)) {
          ++transparent;
          continue;
        }
        const Rgb c = icon.image.PixelAt(x, y);
        black += c == Rgb{0, 0, 0};
        white += c == Rgb{255, 255, 255};
      }
    EXPECT_EQ(transparent + black + white, icon.image.width * icon.image.height);
    EXPECT_GT(transparent, 0);
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);
    EXPECT_TRUE(icon.IsTransparent(icon.image.width - 1, icon.image.height - 1) ||
                icon.IsTransparent(0, icon.image.height - 1));
  }
}

TEST(ContentStore, SpeakerPictureUsesOnlyItsSixColoursOnWhite) {
  const std::set<std::array<int, 3>> allowed{{255, 255, 255}, {255, 255, 0},   {191, 191, 0},
                                             {192, 192, 192}, {128, 128, 128}, {0, 0, 0}};
  const RgbImage speaker = Store().SpeakerPictureImage();
  ASSERT_EQ(speaker.width, 32);
  ASSERT_EQ(speaker.height, 32);
  std::set<std::array<int, 3>> used;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const Rgb c = speaker.PixelAt(x, y);
      used.insert({c.red, c.green, c.blue});
    }
  EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), used.begin(), used.end()));
  EXPECT_TRUE(used.contains({255, 255, 0}));
  EXPECT_EQ(speaker.PixelAt(0, 0), (Rgb{255, 255, 255}));  // what the tiny control shows
  EXPECT_EQ(Store().AssetBytes({AssetKind::SpeakerPicture}).size(), 40u + 3072u);
}

TEST(ContentStore, ClipOfHandsOutTheStoredWaveFile) {
  for (int n = 0; n < ChapterCount; ++n) {
    const Bytes clip = Store().ClipOf(n);
    const Bytes stored = Store().AssetBytes({AssetKind::RecitationClip, n});
    EXPECT_EQ(clip.data(), stored.data());
    EXPECT_EQ(clip.size(), 68u + 64u * Figures[n].clipBlocks) << n;
    ASSERT_GE(clip.size(), 4u);
    EXPECT_TRUE(std::equal(clip.begin(), clip.begin() + 4, "RIFF"));
  }
}

TEST(ContentStore, AssetsOfOneKindDiffer) {
  for (AssetKind kind :
       {AssetKind::VerseImage, AssetKind::CommentaryText, AssetKind::RecitationClip}) {
    std::set<std::vector<std::uint8_t>> distinct;
    for (int n = 0; n < ChapterCount; ++n) {
      const Bytes bytes = Store().AssetBytes({kind, n});
      distinct.emplace(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(distinct.size(), 22u);
  }
}

TEST(ContentStore, ChapterOutsideTheBookIsAClearError) {
  for (int n : {-1, 22}) {
    EXPECT_THROW(Store().VerseImageOf(n), ContentError);
    EXPECT_THROW(Store().ClipOf(n), ContentError);
    try {
      Store().CommentaryOf(n);
      ADD_FAILURE() << "no error for chapter " << n;
    } catch (const ContentError& error) {
      EXPECT_NE(std::string(error.what()).find("CommentaryText"), std::string::npos)
          << error.what();
      EXPECT_NE(std::string(error.what()).find(std::to_string(n)), std::string::npos)
          << error.what();
    }
  }
}

TEST(ContentStore, AnAssetThatFailsToDecodeIsNamedInTheError) {
  AssetTable assets = EmbeddedAssets();
  const Bytes good = assets[*AssetIndex({AssetKind::VerseImage, 7})];
  assets[*AssetIndex({AssetKind::VerseImage, 7})] = good.first(good.size() / 2);
  const std::uint8_t notAnIcon[] = {1, 2, 3};
  assets[*AssetIndex({AssetKind::WindowIcon})] = notAnIcon;
  assets[*AssetIndex({AssetKind::SpeakerPicture})] = notAnIcon;
  const ContentStore broken(assets);

  const auto messageOf = [](auto&& call) -> std::string {
    try {
      call();
    } catch (const ContentError& error) {
      return error.what();
    }
    return "no error";
  };
  EXPECT_NE(messageOf([&] { broken.VerseImageOf(7); }).find("VerseImage 7 (verse/07.jpg)"),
            std::string::npos);
  EXPECT_NE(messageOf([&] { broken.WindowIconImages(); }).find("WindowIcon"), std::string::npos);
  EXPECT_NE(messageOf([&] { broken.SpeakerPictureImage(); }).find("SpeakerPicture"),
            std::string::npos);
  EXPECT_NO_THROW(broken.VerseImageOf(6));
}

}  // namespace
}  // namespace nadrasil
