// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace nadrasil {

// The two cells of a verse row: the first half-line, read first, stands right of the middle rule.
enum class HalfLine { First, Second };

// How a verse picture hides a half-line: the inside of its cell, between the rules, painted over
// with the picture's paper; a thin rule where the written line was, as long as it, so that the
// learner sees what is to be said and where; and, while any of a verse is hidden, the verse's
// number at the right of its first hidden cell, the end a line is read from.
//
// Measured once from the picture, in its layout's pixels: the paper is its most common colour;
// a cell's line runs from its leftmost to its rightmost ink, at the height where most of its ink
// lies, the line the letters sit on.
class VersePaper {
 public:
  VersePaper(const QImage& picture, int rows);

  QColor Paper() const { return paper_; }

  // Covers one cell of verse row `row` (1 for the top row), with the verse's number or without.
  void Cover(QPainter& painter, int row, HalfLine half, bool numbered) const;

  // The inside of a cell: all of it between its rules.
  static QRect Cell(int row, HalfLine half);

 private:
  struct WrittenLine {
    int left = 0;
    int right = 0;
    int y = 0;
  };
  static std::optional<WrittenLine> MeasureLine(const QImage& picture, QRect cell);

  QColor paper_;
  std::vector<std::array<std::optional<WrittenLine>, 2>> lines_;  // by row from 1, by HalfLine
};

}  // namespace nadrasil
