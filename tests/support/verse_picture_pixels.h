// SPDX-License-Identifier: GPL-3.0-or-later
// What a test knows of the stored verse pictures' pixels, to judge a mark drawn over them: where
// the rows and rules lie, which pixels are ink and which ground, and how far two colours stand
// apart by the Web Content Accessibility Guidelines.
#pragma once

#include <QImage>
#include <algorithm>
#include <cmath>

namespace nadrasil::testing {

// Each row of a verse picture, 1 for the top one, begins with its rule, a line across the picture;
// the frame's two columns and the rule between the half-lines run down every row.
inline constexpr int PictureRowHeight = 32;
inline constexpr int MiddleRule = 277;
inline bool OnARule(const QImage& picture, int x, int y) {
  return y % PictureRowHeight == 0 || x == 0 || x == MiddleRule || x == picture.width() - 1;
}
inline int RowTop(int row) { return (row - 1) * PictureRowHeight; }

// The verse's ink, the rules aside, and the paper it is written on.
inline bool IsInk(const QImage& picture, int x, int y) {
  return !OnARule(picture, x, y) && qGray(picture.pixel(x, y)) < 110;
}
inline bool IsGround(const QImage& picture, int x, int y) {
  return qGray(picture.pixel(x, y)) > 180;
}

// Relative luminance and contrast ratio as the Web Content Accessibility Guidelines define them.
inline double Luminance(QRgb pixel) {
  const auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) +
         0.0722 * linear(qBlue(pixel));
}
inline double Contrast(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The luminance of a row's ground: on average, and at its greyest pixel (at the edge of the ink).
struct RowGround {
  double usual = 0;
  double darkest = 1;
  int pixels = 0;
};
inline RowGround GroundOfRow(const QImage& picture, int row) {
  RowGround ground;
  double sum = 0;
  for (int y = RowTop(row); y < RowTop(row) + PictureRowHeight; ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (IsGround(picture, x, y)) {
        const double luminance = Luminance(picture.pixel(x, y));
        sum += luminance;
        ground.darkest = std::min(ground.darkest, luminance);
        ++ground.pixels;
      }
  if (ground.pixels > 0) ground.usual = sum / ground.pixels;
  return ground;
}

}  // namespace nadrasil::testing
