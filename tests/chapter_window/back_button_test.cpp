// SPDX-License-Identifier: GPL-3.0-or-later
// The back button's face is one flat colour, whatever the style paints its own buttons with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "chapter_window/chapter_controls.h"

namespace nadrasil {
namespace {

// Face, and a caption of one short word, as in the chapter windows.
const QColor FaceColour(235, 233, 228);

QImage Painted(BackButton& button) {
  return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of a row of the face away from the edge and the caption.
int FaceColouredPixels(const QImage& image, int row, int inset) {
  int count = 0;
  for (int x = inset; x < image.width() - inset; ++x)
    count += QColor(image.pixel(x, row)) == FaceColour;
  return count;
}

TEST(BackButtonTest, FaceIsFlatInItsColourAboveAndBelowTheCaption) {
  BackButton button(QString::fromUtf8("رجوع"), FaceColour, nullptr);
  button.setGeometry(0, 0, 89, 25);
  const QImage image = Painted(button);
  constexpr int Inset = 4;
  for (const int row : {2, 3, 4, 22})
    EXPECT_EQ(FaceColouredPixels(image, row, Inset), image.width() - 2 * Inset) << "row " << row;
}

TEST(BackButtonTest, KeepsTheCaptionAndTheEdge) {
  BackButton button(QString::fromUtf8("رجوع"), FaceColour, nullptr);
  button.setGeometry(0, 0, 89, 25);
  const QImage image = Painted(button);
  // The caption's ink shows in the middle row; the edge differs from the face.
  EXPECT_LT(FaceColouredPixels(image, 12, 4), image.width() - 8);
  EXPECT_NE(QColor(image.pixel(0, 12)), FaceColour);
  EXPECT_NE(QColor(image.pixel(44, 0)), FaceColour);
}

}  // namespace
}  // namespace nadrasil
