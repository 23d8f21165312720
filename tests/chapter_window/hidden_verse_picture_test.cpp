// SPDX-License-Identifier: GPL-3.0-or-later
// A verse row hidden for the learner to test themselves, on the rendered pixels of every row of
// the 22 stored pictures: its cells are the picture's paper with a rule where the written line
// was and the verse's number, legible, at the right of the first hidden cell; the picture's rules
// and the other rows stay as stored; a half-line revealed, or the whole verse, is exactly as
// stored.
#include <gtest/gtest.h>

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <algorithm>
#include <string>
#include <vector>

#include "chapter_window/verse_picture.h"
#include "content/chapter_catalogue.h"
#include "content/content_store.h"
#include "tests/support/qt_image_readers.h"
#include "tests/support/verse_picture_pixels.h"

namespace nadrasil {
namespace {

using testing::Contrast;
using testing::IsInk;
using testing::Luminance;
using testing::MiddleRule;
using testing::OnARule;
using testing::PictureRowHeight;
using testing::RowTop;

// The paper of every stored picture, their most common colour as measured over all 22.
constexpr QRgb Paper = qRgb(253, 250, 243);
// The verse's number stands within this many pixels of its cell's right-hand rule.
constexpr int NumberPlace = 48;

struct StoredPicture {
  int chapter;
  QImage pixels;
  int rows;
};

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

// The inside of a row's cell, between its rules: the first half-line right of the middle rule.
QRect Cell(const QImage& picture, int row, bool first) {
  const int top = RowTop(row) + 1, bottom = RowTop(row) + PictureRowHeight - 1;
  return first ? QRect(QPoint(MiddleRule + 1, top), QPoint(picture.width() - 2, bottom))
               : QRect(QPoint(1, top), QPoint(MiddleRule - 1, bottom));
}

QImage Shown(const StoredPicture& stored, int row, VerseShown shown,
             std::optional<VerseMark> mark = {}) {
  VersePicture picture(QPixmap::fromImage(stored.pixels), nullptr);
  picture.resize(stored.pixels.size());
  picture.SetVerseRows(stored.rows);
  picture.SetShown(row, shown);
  picture.SetMark(mark);
  return picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of `shown` that differ from `stored` outside `kept`.
int ChangedOutside(const QImage& shown, const QImage& stored, const std::vector<QRect>& kept) {
  int changed = 0;
  for (int y = 0; y < stored.height(); ++y)
    for (int x = 0; x < stored.width(); ++x)
      if (std::none_of(kept.begin(), kept.end(), [&](QRect r) { return r.contains(x, y); }))
        changed += shown.pixel(x, y) != stored.pixel(x, y);
  return changed;
}

// What a hidden cell shows besides paper: the rule, the longest run of other pixels along one of
// its rows, and what lies at its right where the number goes.
struct HiddenCell {
  int otherThanPaper = 0;  // pixels neither paper, nor the rule, nor where the number goes
  int ruleLeft = 0, ruleRight = -1, ruleY = -1;
  double ruleContrast = 100;  // its lightest pixel's against the paper
  int numberPixels = 0;       // not paper, where the number goes
  double numberContrast = 1;  // its darkest pixel's against the paper
};

HiddenCell ReadHiddenCell(const QImage& shown, QRect cell) {
  HiddenCell read;
  const QRect number(QPoint(cell.right() - NumberPlace, cell.top()), cell.bottomRight());
  const double paper = Luminance(Paper);
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(), run = 0; x <= cell.right(); ++x) {
      run = shown.pixel(x, y) == Paper ? 0 : run + 1;
      if (run > read.ruleRight - read.ruleLeft + 1)
        read.ruleY = y, read.ruleLeft = x - run + 1, read.ruleRight = x;
    }
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x) {
      const QRgb pixel = shown.pixel(x, y);
      const double contrast = Contrast(Luminance(pixel), paper);
      if (pixel == Paper) continue;
      if (y == read.ruleY && x >= read.ruleLeft && x <= read.ruleRight) {
        read.ruleContrast = std::min(read.ruleContrast, contrast);
      } else if (number.contains(x, y)) {
        ++read.numberPixels;
        read.numberContrast = std::max(read.numberContrast, contrast);
      } else {
        ++read.otherThanPaper;
      }
    }
  return read;
}

// The span of the stored ink of a cell, and its rows.
struct InkSpan {
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};
InkSpan InkOf(const QImage& stored, QRect cell) {
  InkSpan ink;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x)
      if (IsInk(stored, x, y))
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x),
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
  return ink;
}

void ExpectHiddenCell(const QImage& shown, const QImage& stored, QRect cell, bool numbered) {
  const HiddenCell read = ReadHiddenCell(shown, cell);
  EXPECT_EQ(read.otherThanPaper, 0) << "nothing of the verse shows";
  // The rule lies where the line was written, along most of it, plain to see.
  const InkSpan ink = InkOf(stored, cell);
  ASSERT_GT(ink.right, ink.left);
  // (The ink's own fringe is lighter than what counts as ink here.)
  constexpr int Fringe = 2;
  EXPECT_GE(read.ruleY, ink.top);
  EXPECT_LE(read.ruleY, ink.bottom);
  EXPECT_GE(read.ruleLeft, ink.left - Fringe);
  EXPECT_LE(read.ruleRight, ink.right + Fringe);
  EXPECT_GE(std::min(read.ruleRight, cell.right() - NumberPlace) - read.ruleLeft,
            (ink.right - ink.left) * 8 / 10);
  EXPECT_GE(read.ruleContrast, 3.0);
  if (numbered) {
    EXPECT_GT(read.numberPixels, 10) << "the verse's number";
    EXPECT_GE(read.numberContrast, 4.5) << "the number is legible";
  } else {
    EXPECT_EQ(read.numberPixels, 0) << "no number where a verse shows its first half-line";
  }
}

TEST(HiddenVersePicture, AHiddenRowShowsPaperARuleWhereTheLineWasAndItsNumberAlone) {
  for (const StoredPicture& picture : StoredPictures()) {
    const QImage& stored = picture.pixels;
    for (int row = 1; row <= picture.rows; ++row) {
      SCOPED_TRACE("chapter " + std::to_string(picture.chapter) + ", row " + std::to_string(row));
      const QImage hidden = Shown(picture, row, VerseShown::Hidden);
      const QRect first = Cell(stored, row, true), second = Cell(stored, row, false);
      EXPECT_EQ(ChangedOutside(hidden, stored, {first, second}), 0)
          << "the rules and the other rows stay as stored";
      {
        SCOPED_TRACE("first half-line");
        ExpectHiddenCell(hidden, stored, first, true);
      }
      {
        SCOPED_TRACE("second half-line");
        ExpectHiddenCell(hidden, stored, second, false);
      }

      // The first half-line revealed is its cell as stored; the number goes to the second.
      const QImage half = Shown(picture, row, VerseShown::FirstHalf);
      EXPECT_EQ(ChangedOutside(half, stored, {second}), 0);
      {
        SCOPED_TRACE("second half-line, the first revealed");
        ExpectHiddenCell(half, stored, second, true);
      }
      EXPECT_EQ(Shown(picture, row, VerseShown::Whole), stored);
    }
  }
}

// The marks of a verse heard and of the learner's turn lie on the rules and margins of a hidden
// row as of any other, and leave its number as it was.
TEST(HiddenVersePicture, AMarkOnAHiddenRowLeavesItsNumber) {
  const StoredPicture& picture = StoredPictures().at(2);
  for (int row = 1; row <= picture.rows; ++row)
    for (const VerseShown shown : {VerseShown::Hidden, VerseShown::FirstHalf})
      for (const VersePhase phase : {VersePhase::Recited, VersePhase::LearnersTurn}) {
        const QImage unmarked = Shown(picture, row, shown);
        const QImage marked = Shown(picture, row, shown, VerseMark{row, phase});
        const QRect cell = Cell(picture.pixels, row, shown == VerseShown::Hidden);
        const QRect number(QPoint(cell.right() - NumberPlace, cell.top()), cell.bottomRight());
        int numberPixels = 0, covered = 0;
        for (int y = number.top(); y <= number.bottom(); ++y)
          for (int x = number.left(); x <= number.right(); ++x)
            if (unmarked.pixel(x, y) != Paper)
              ++numberPixels, covered += marked.pixel(x, y) != unmarked.pixel(x, y);
        EXPECT_GT(numberPixels, 10);
        EXPECT_EQ(covered, 0) << "row " << row
                              << (phase == VersePhase::Recited ? ", recited" : ", turn");
        EXPECT_NE(marked, unmarked) << "the mark shows";
      }
}

}  // namespace
}  // namespace nadrasil
