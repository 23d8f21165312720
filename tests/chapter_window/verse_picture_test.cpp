// SPDX-License-Identifier: GPL-3.0-or-later
// The marks the verse picture lays on a row while its verse is heard, measured on the rendered
// pixels of every row of the 22 stored pictures: how far they stand out from the row's ground,
// what they leave as stored, and the shape and colour that tell them apart.
#include "chapter_window/verse_picture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "content/chapter_catalogue.h"
#include "content/content_store.h"
#include "tests/support/qt_image_readers.h"
#include "tests/support/verse_picture_pixels.h"

namespace nadrasil {
namespace {

using testing::Contrast;
using testing::GroundOfRow;
using testing::IsInk;
using testing::Luminance;
using testing::PictureRowHeight;
using testing::RowGround;
using testing::RowTop;

struct StoredPicture {
  int chapter;
  QImage pixels;
  int rows;
};

// Read by Qt's own JPEG reader, once for all the tests.
const std::vector<StoredPicture>& StoredPictures() {
  static const std::vector<StoredPicture> pictures = [] {
    const ContentStore store;
    std::vector<StoredPicture> all;
    for (const ChapterEntry& entry : Catalogue())
      all.push_back({entry.Number,
                     testing::QtReadJpeg(store.AssetBytes({AssetKind::VerseImage, entry.Number}))
                         .convertToFormat(QImage::Format_RGB32),
                     static_cast<int>(store.VersesOf(entry.Number).size())});
    return all;
  }();
  return pictures;
}

// The picture as the widget shows it with a mark, a found verse's outline, or both.
QImage Shown(const QImage& stored, std::optional<VerseMark> mark, std::optional<int> found = {}) {
  VersePicture picture(QPixmap::fromImage(stored), nullptr);
  picture.resize(stored.size());
  picture.SetMark(mark);
  picture.SetFound(found);
  return picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

constexpr VersePhase Phases[] = {VersePhase::Recited, VersePhase::LearnersTurn};

std::string CaseName(const StoredPicture& picture, int row, VersePhase phase) {
  return "chapter " + std::to_string(picture.chapter) + ", row " + std::to_string(row) +
         (phase == VersePhase::Recited ? ", recited" : ", learner's turn");
}

// What a mark changed on its row, seen from the row's edges: the share of the row's columns it
// changed near the top and near the bottom, the share of the row's lines it changed near either
// end, how many columns it fills from top to bottom at either end, and its commonest colour.
struct MarkShape {
  double top = 0, bottom = 0, left = 0, right = 0;
  int solidLeft = 0, solidRight = 0;
  QRgb colour = 0;
};

MarkShape ShapeOf(const QImage& shown, const QImage& stored, int row) {
  constexpr int Edge = 4;
  const int top = RowTop(row), bottom = top + PictureRowHeight, width = stored.width();
  const auto changed = [&](int x, int y) { return shown.pixel(x, y) != stored.pixel(x, y); };
  const auto changedIn = [&](int left, int right, int from, int to) {
    for (int y = from; y < to; ++y)
      for (int x = left; x < right; ++x)
        if (changed(x, y)) return true;
    return false;
  };
  const auto solidColumn = [&](int x) {
    for (int y = top; y < bottom; ++y)
      if (!changed(x, y)) return false;
    return true;
  };
  MarkShape shape;
  for (int x = 0; x < width; ++x) {
    shape.top += changedIn(x, x + 1, top, top + Edge);
    shape.bottom += changedIn(x, x + 1, bottom - Edge, bottom);
  }
  shape.top /= width;
  shape.bottom /= width;
  for (int y = top; y < bottom; ++y) {
    shape.left += changedIn(0, Edge, y, y + 1);
    shape.right += changedIn(width - Edge, width, y, y + 1);
  }
  shape.left /= PictureRowHeight;
  shape.right /= PictureRowHeight;
  while (shape.solidLeft < width && solidColumn(shape.solidLeft)) ++shape.solidLeft;
  while (shape.solidRight < width && solidColumn(width - 1 - shape.solidRight)) ++shape.solidRight;
  QHash<QRgb, int> colours;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x)
      if (changed(x, y)) ++colours[shown.pixel(x, y)];
  int most = 0;
  for (auto it = colours.cbegin(); it != colours.cend(); ++it)
    if (it.value() > most) most = it.value(), shape.colour = it.key();
  return shape;
}

// How far apart two colours' hues lie round the colour wheel, in degrees.
int HueApart(QRgb a, QRgb b) {
  const int apart = std::abs(QColor(a).hsvHue() - QColor(b).hsvHue());
  return std::min(apart, 360 - apart);
}

// Every pixel a mark changes stands out from its row's ground by 3 to 1, against the ground's
// usual luminance and against its greyest pixel; the verse's ink and every other row stay as
// stored.
TEST(VersePictureMarks, EachStandsOutFromItsRowByThreeToOneAndLeavesTheInkAndTheOtherRows) {
  for (const StoredPicture& picture : StoredPictures()) {
    ASSERT_GE(picture.rows, 1) << picture.chapter;
    const QImage& stored = picture.pixels;
    for (int row = 1; row <= picture.rows; ++row)
      for (const VersePhase phase : Phases) {
        SCOPED_TRACE(CaseName(picture, row, phase));
        const QImage shown = Shown(stored, VerseMark{row, phase});
        ASSERT_EQ(shown.size(), stored.size());
        const RowGround ground = GroundOfRow(stored, row);
        ASSERT_GT(ground.pixels, 1000);
        const int top = RowTop(row), bottom = top + PictureRowHeight;
        int marked = 0, elsewhere = 0, inkCovered = 0;
        double weakestOverUsual = 21, weakestOverDarkest = 21;
        for (int y = 0; y < stored.height(); ++y)
          for (int x = 0; x < stored.width(); ++x) {
            if (shown.pixel(x, y) == stored.pixel(x, y)) continue;
            if (y < top || y >= bottom) {
              ++elsewhere;
              continue;
            }
            ++marked;
            inkCovered += IsInk(stored, x, y);
            const double luminance = Luminance(shown.pixel(x, y));
            weakestOverUsual = std::min(weakestOverUsual, Contrast(luminance, ground.usual));
            weakestOverDarkest = std::min(weakestOverDarkest, Contrast(luminance, ground.darkest));
          }
        EXPECT_EQ(elsewhere, 0) << "every other row as stored";
        EXPECT_EQ(inkCovered, 0) << "the verse's ink as stored";
        EXPECT_GE(marked, 8 * PictureRowHeight) << "too little of a mark to see";
        EXPECT_GE(weakestOverUsual, 3.0) << "against the row's usual ground";
        EXPECT_GE(weakestOverDarkest, 3.0) << "against the row's greyest ground";
      }
  }
}

// The verse being recited is framed all round, its ends thicker than a found verse's outline and
// of another hue; the learner's turn is a bar alone at the line's start, the row's right-hand end,
// in a hue of its own.
TEST(VersePictureMarks, TheRecitedVerseIsFramedAndTheLearnersTurnIsABarAtTheLinesStart) {
  constexpr int HuesApart = 60;
  for (const StoredPicture& picture : StoredPictures())
    for (int row = 1; row <= picture.rows; ++row) {
      SCOPED_TRACE("chapter " + std::to_string(picture.chapter) + ", row " + std::to_string(row));
      const QImage& stored = picture.pixels;
      const MarkShape recited =
          ShapeOf(Shown(stored, VerseMark{row, VersePhase::Recited}), stored, row);
      const MarkShape turn =
          ShapeOf(Shown(stored, VerseMark{row, VersePhase::LearnersTurn}), stored, row);
      const MarkShape found = ShapeOf(Shown(stored, std::nullopt, row), stored, row);

      EXPECT_EQ(recited.top, 1.0);
      EXPECT_EQ(recited.bottom, 1.0);
      EXPECT_EQ(recited.left, 1.0);
      EXPECT_EQ(recited.right, 1.0);
      EXPECT_GT(recited.solidLeft, found.solidLeft) << "an end as thin as the found outline's";
      EXPECT_GT(recited.solidRight, found.solidRight) << "an end as thin as the found outline's";
      EXPECT_GE(HueApart(recited.colour, found.colour), HuesApart);

      EXPECT_GE(turn.solidRight, 8) << "no bar at the line's start";
      EXPECT_EQ(turn.left, 0.0) << "the turn marked at the line's end";
      EXPECT_LT(turn.top, 0.1) << "the turn drawn along the row";
      EXPECT_LT(turn.bottom, 0.1) << "the turn drawn along the row";
      EXPECT_GE(HueApart(turn.colour, recited.colour), HuesApart);
    }
}

// A mark that comes ends a found verse's outline; a mark that goes leaves the stored picture.
TEST(VersePictureMarks, AMarkEndsTheFoundOutlineAndLeavesTheStoredPictureWhenItGoes) {
  const QImage& stored = StoredPictures().front().pixels;
  VersePicture picture(QPixmap::fromImage(stored), nullptr);
  picture.resize(stored.size());
  const auto shown = [&] { return picture.grab().toImage().convertToFormat(QImage::Format_RGB32); };
  const auto rowOf = [](const QImage& image, int row) {
    return image.copy(0, RowTop(row), image.width(), PictureRowHeight);
  };
  EXPECT_EQ(shown(), stored) << "at rest";
  picture.SetFound(2);
  ASSERT_NE(rowOf(shown(), 2), rowOf(stored, 2));
  picture.SetMark(VerseMark{3, VersePhase::LearnersTurn});
  EXPECT_EQ(rowOf(shown(), 2), rowOf(stored, 2)) << "the found outline outlived a play's mark";
  picture.SetMark(std::nullopt);
  EXPECT_EQ(shown(), stored) << "after the mark went";
}

}  // namespace
}  // namespace nadrasil
