// SPDX-License-Identifier: GPL-3.0-or-later
// What the shipped pictures must show for the windows that draw them to make sense: buttons
// where the hotspots are, verse rows as the chapter has verses, an icon with nothing but black,
// white and transparency, a loudspeaker facing its sound.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/decoders.h"
#include "content/hotspot_table.h"
#include "tests/support/test_files.h"
#include "tools/asset_check/chapter_figures.h"

namespace nadrasil::tools {
namespace {

using nadrasil::testing::ShippedAsset;

int Lightness(Rgb c) { return (299 * c.red + 587 * c.green + 114 * c.blue) / 1000; }

// Dark ink and light ground, with room for the ringing JPEG leaves next to a sharp line.
bool IsInk(Rgb c) { return Lightness(c) < 140; }
bool IsGround(Rgb c) { return Lightness(c) > 190; }

struct Span {
  int x0, y0, x1, y1;  // inclusive
};

// The share of the pixels of a span that pass a test.
double Share(const RgbImage& image, Span span, const std::function<bool(Rgb)>& test) {
  int passed = 0, all = 0;
  for (int y = span.y0; y <= span.y1; ++y)
    for (int x = span.x0; x <= span.x1; ++x, ++all) passed += test(image.PixelAt(x, y)) ? 1 : 0;
  return all ? static_cast<double>(passed) / all : 0;
}

int Count(const RgbImage& image, Span span, const std::function<bool(Rgb)>& test) {
  int passed = 0;
  for (int y = span.y0; y <= span.y1; ++y)
    for (int x = span.x0; x <= span.x1; ++x) passed += test(image.PixelAt(x, y)) ? 1 : 0;
  return passed;
}

// --- Verse pictures ------------------------------------------------------------------------

constexpr int RowHeight = 32, MiddleRule = 277;

class VersePicture : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    image_ = DecodeJpeg(ShippedAsset(AssetFileName({AssetKind::VerseImage, GetParam()})));
    rows_ = Figures[GetParam()].verseRows;
    ASSERT_EQ(image_.width, VerseImageWidth);
    ASSERT_EQ(image_.height, VerseImageHeight);
  }
  RgbImage image_;
  int rows_ = 0;
};

TEST_P(VersePicture, HasAThinFrameAroundThePicture) {
  const int right = image_.width - 1, bottom = image_.height - 1;
  for (const Span edge : {Span{0, 0, right, 0}, Span{0, bottom, right, bottom},
                          Span{0, 0, 0, bottom}, Span{right, 0, right, bottom}})
    EXPECT_EQ(Share(image_, edge, IsInk), 1.0)
        << edge.x0 << "," << edge.y0 << " to " << edge.x1 << "," << edge.y1;
}

TEST_P(VersePicture, EachVerseRowHoldsTwoHalfLinesAndEndsInARule) {
  for (int row = 0; row < rows_; ++row) {
    const int top = row * RowHeight, rule = top + RowHeight;
    EXPECT_GT(Share(image_, {1, rule, image_.width - 2, rule}, IsInk), 0.95)
        << "rule under row " << row;
    EXPECT_EQ(Share(image_, {MiddleRule, top + 1, MiddleRule, rule - 1}, IsInk), 1.0)
        << "middle rule, row " << row;
    EXPECT_GT(Count(image_, {10, top + 3, MiddleRule - 10, rule - 3}, IsInk), 40)
        << "left half-line, row " << row;
    EXPECT_GT(Count(image_, {MiddleRule + 10, top + 3, image_.width - 10, rule - 3}, IsInk), 40)
        << "right half-line, row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(StandinPictures, VersePicture, ::testing::Range(0, ChapterCount),
                         [](const auto& info) { return "Chapter" + std::to_string(info.param); });

TEST(StandinPictures, FramedAreaIsEmptyBelowTheLastRow) {
  int checked = 0;
  for (const ChapterFigures& figures : Figures) {
    const int lastRule = figures.verseRows * RowHeight;
    if (lastRule + 3 > VerseImageHeight - 4) continue;  // five rows fill the picture
    const RgbImage image =
        DecodeJpeg(ShippedAsset(AssetFileName({AssetKind::VerseImage, figures.chapter})));
    EXPECT_EQ(Share(image, {3, lastRule + 3, image.width - 4, image.height - 4}, IsGround), 1.0)
        << "chapter " << figures.chapter;
    ++checked;
  }
  EXPECT_EQ(checked,
            15);  // all but the seven five-row chapters, among them 8, 9, 12 and 17 with one row
}

// --- Main art ------------------------------------------------------------------------------

class MainArt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { image_ = new RgbImage(DecodeJpeg(ShippedAsset("main_art.jpg"))); }
  static void TearDownTestSuite() { delete image_; }
  static RgbImage* image_;
};
RgbImage* MainArt::image_ = nullptr;

TEST_F(MainArt, FrameLineRunsAlongAllFourEdges) {
  ASSERT_EQ(image_->width, MainArtWidth);
  ASSERT_EQ(image_->height, MainArtHeight);
  const int right = image_->width - 1, bottom = image_->height - 1;
  for (const Span edge : {Span{0, 0, right, 0}, Span{0, bottom, right, bottom},
                          Span{0, 0, 0, bottom}, Span{right, 0, right, bottom}})
    EXPECT_EQ(Share(*image_, edge, IsInk), 1.0)
        << edge.x0 << "," << edge.y0 << " to " << edge.x1 << "," << edge.y1;
}

TEST_F(MainArt, EveryHotspotLiesExactlyOnALetteredButton) {
  for (const HotspotEntry& hotspot : Hotspots()) {
    // At 15 twips to the pixel; inclusive edges.
    const int left = hotspot.rect.left / 15, top = hotspot.rect.top / 15;
    const int right = left + hotspot.rect.width / 15 - 1,
              bottom = top + hotspot.rect.height / 15 - 1;
    SCOPED_TRACE(std::string(hotspot.name));
    // The button's outline is the hotspot's outermost pixel ring ...
    for (const Span edge : {Span{left, top, right, top}, Span{left, bottom, right, bottom},
                            Span{left, top, left, bottom}, Span{right, top, right, bottom}})
      EXPECT_GT(Share(*image_, edge, IsInk), 0.95) << "outline at " << edge.x0 << "," << edge.y0;
    // ... the page shows just outside it ...
    for (const Span outside :
         {Span{left, top - 1, right, top - 1}, Span{left, bottom + 1, right, bottom + 1},
          Span{left - 1, top, left - 1, bottom}, Span{right + 1, top, right + 1, bottom}})
      EXPECT_GT(Share(*image_, outside, IsGround), 0.95)
          << "page at " << outside.x0 << "," << outside.y0;
    // ... and its caption is inside.
    EXPECT_GT(Count(*image_, {left + 3, top + 3, right - 3, bottom - 3}, IsInk), 25) << "lettering";
  }
}

// --- Icon and speaker ----------------------------------------------------------------------

TEST(StandinPictures, IconIsBlackAndWhiteOnTransparencyLargeImageFirst) {
  const std::vector<IconImage> icons = DecodeIco(ShippedAsset("window_icon.ico"));
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].image.width, 32);
  EXPECT_EQ(icons[1].image.width, 16);
  for (const IconImage& icon : icons) {
    int black = 0, white = 0, clear = 0;
    for (int y = 0; y < icon.image.height; ++y) {
      for (int x = 0; x < icon.image.width; ++x) {
        const Rgb c = icon.image.PixelAt(x, y);
        if (icon.IsTransparent(x, y))
          ++clear;
        else if (c == Rgb{0, 0, 0})
          ++black;
        else if (c == Rgb{255, 255, 255})
          ++white;
        else
          ADD_FAILURE() << "pixel " << x << "," << y << " of the " << icon.image.width
                        << " px image";
      }
    }
    // The page and the hand are white, their outlines and the writing black, the rest clear.
    EXPECT_GT(white, black / 2) << icon.image.width;
    EXPECT_GT(black, 0) << icon.image.width;
    EXPECT_GT(clear, icon.image.width * 2) << icon.image.width;
  }
}

TEST(StandinPictures, SpeakerFacesRightWithSoundLinesInFront) {
  const RgbImage speaker = DecodeDib24(ShippedAsset("speaker.dib"));
  ASSERT_EQ(speaker.width, 32);
  constexpr Rgb Yellow{255, 255, 0}, Grey{128, 128, 128};
  const auto isYellow = [&](Rgb c) { return c == Yellow; };
  const auto isGrey = [&](Rgb c) { return c == Grey; };
  const int front = 20;  // sound lines stand right of the cone
  EXPECT_GT(Count(speaker, {0, 0, front - 1, 31}, isYellow), 50);
  EXPECT_EQ(Count(speaker, {front, 0, 31, 31}, isYellow), 0);
  EXPECT_GT(Count(speaker, {front, 0, 31, 31}, isGrey), 10);
  EXPECT_EQ(speaker.PixelAt(0, 0), (Rgb{255, 255, 255})) << "white ground";
}

}  // namespace
}  // namespace nadrasil::tools
