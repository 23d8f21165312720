// SPDX-License-Identifier: GPL-3.0-or-later
// The painted controls of a chapter window, painted in colours no default palette holds and
// grabbed: whatever shows such a colour was painted with the colour the control was given.
#include "chapter_window/chapter_controls.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>

namespace nadrasil {
namespace {

const QColor Vermilion(230, 40, 20), Mint(170, 240, 200), Violet(120, 30, 200);

QImage Grab(QWidget& widget, QSize size) {
  widget.resize(size);
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int CountIn(const QImage& image, QRect area, const std::function<bool(QColor)>& test) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += test(image.pixelColor(x, y));
  return count;
}

// Anti-aliasing blends an ink with the paper behind it. Blends of vermilion with mint are redder
// than mint; blends of mint with black, grey or any ordinary text colour are less red.
bool IsVermilionInk(QColor c) { return c.red() > Mint.red() + 15 && c.green() < Mint.green() - 50; }
bool IsAnotherInk(QColor c) { return c.red() < Mint.red() - 8; }

TEST(CaptionedFrame, PaintsItsCaptionInItsInkOnItsPaper) {
  CaptionedFrame frame(QString::fromUtf8("المتن"), Vermilion, Mint, nullptr);
  const QImage image = Grab(frame, {200, 100});
  const int captionHeight = frame.fontMetrics().height();
  const QRect caption(0, 0, 100, captionHeight);
  EXPECT_GT(CountIn(image, caption, IsVermilionInk), 10) << "no caption in its ink";
  // Only the border line, which runs through the caption's row, may be drawn in anything else.
  const int borderRow = captionHeight / 2;
  int otherInk = 0;
  for (int y = 0; y < captionHeight; ++y)
    if (y != borderRow) otherInk += CountIn(image, {1, y, 98, 1}, IsAnotherInk);
  EXPECT_EQ(otherInk, 0) << "part of the caption in another colour";
  EXPECT_EQ(image.pixelColor(100, 60), Mint) << "the inside is the frame's paper";
}

TEST(CaptionedFrame, HasAFlatBorderOfOnePlainLine) {
  CaptionedFrame frame(QString::fromUtf8("الشرح"), Vermilion, Mint, nullptr);
  const QImage image = Grab(frame, {200, 100});
  const QColor line = image.pixelColor(0, 60);
  EXPECT_NE(line, Mint);
  // One line all round, of one colour, with the paper right inside it: no etched groove.
  struct Side {
    QPoint edge, inside;
  };
  for (const Side& side :
       {Side{{0, 60}, {1, 60}}, Side{{199, 60}, {198, 60}}, Side{{100, 99}, {100, 98}}}) {
    EXPECT_EQ(image.pixelColor(side.edge), line) << side.edge.x() << "," << side.edge.y();
    EXPECT_EQ(image.pixelColor(side.inside), Mint) << side.inside.x() << "," << side.inside.y();
  }
}

TEST(OutlinedBox, IsFilledWithItsFillInsideAOnePixelOutline) {
  OutlinedBox box(Mint, Violet, nullptr);
  const QImage image = Grab(box, {41, 25});
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 41; ++x) {
      const bool edge = x == 0 || y == 0 || x == 40 || y == 24;
      EXPECT_EQ(image.pixelColor(x, y), edge ? Violet : Mint) << x << "," << y;
    }
}

}  // namespace
}  // namespace nadrasil
