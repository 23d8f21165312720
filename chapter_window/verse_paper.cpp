// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/verse_paper.h"

#include <QFontMetrics>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <algorithm>

#include "chapter_window/commentary_font.h"
#include "content/colours.h"
#include "content/picture_sizes.h"
#include "qt_support/conversions.h"

namespace nadrasil {
namespace {

// WCAG contrast against the paper of the 22 pictures, RGB(253,250,243) (relative luminance
// 0.957): the number, in the ink of the window's texts, RGB(96,86,60) (0.095), 6.96 to 1, as
// legible as text needs; the rule, RGB(150,140,120) (0.266), 3.19 to 1, plain to see and yet
// lighter than any writing.
const QColor NumberInk = ToQColor(InkDeep);
const QColor RuleInk(150, 140, 120);
constexpr int NumberPixelSize = 18;
// Between the number and the cell's right rule, clear of the marks that lie there (the learner's
// turn is a bar 16 pixels wide), and between the number and the line's rule.
constexpr int NumberInset = 24;
constexpr int NumberGap = 6;
// Darker than this is writing; the paper and the fringes of its letters are lighter.
constexpr int InkGrey = 128;

QColor MostCommonColour(const QImage& picture) {
  QHash<QRgb, int> counts;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y)];
  auto common = counts.cbegin();
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > common.value()) common = it;
  return common == counts.cend() ? QColor(Qt::white) : QColor(common.key());
}

QFont NumberFont() {
  QFont font = CommentaryFont();  // built in, with the Arabic-Indic digits
  font.setPixelSize(NumberPixelSize);
  return font;
}

}  // namespace

VersePaper::VersePaper(const QImage& picture, int rows)
    : paper_(MostCommonColour(picture)), lines_(std::size_t(rows) + 1) {
  for (int row = 1; row <= rows; ++row)
    for (HalfLine half : {HalfLine::First, HalfLine::Second})
      lines_[std::size_t(row)][std::size_t(half)] = MeasureLine(picture, Cell(row, half));
}

QRect VersePaper::Cell(int row, HalfLine half) {
  const int top = (row - 1) * VerseRowHeight + 1;
  const int height = VerseRowHeight - 1;
  if (half == HalfLine::First)
    return QRect(VerseMiddleRuleX + 1, top, VerseImageSize.width - VerseMiddleRuleX - 2, height);
  return QRect(1, top, VerseMiddleRuleX - 1, height);
}

std::optional<VersePaper::WrittenLine> VersePaper::MeasureLine(const QImage& picture, QRect cell) {
  cell &= picture.rect();
  std::optional<WrittenLine> line;
  int mostInk = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    int ink = 0;
    for (int x = cell.left(); x <= cell.right(); ++x) {
      if (qGray(picture.pixel(x, y)) >= InkGrey) continue;
      ++ink;
      if (!line) line = WrittenLine{x, x, y};
      line->left = std::min(line->left, x);
      line->right = std::max(line->right, x);
    }
    if (ink > mostInk) line->y = y, mostInk = ink;
  }
  return line;
}

void VersePaper::Cover(QPainter& painter, int row, HalfLine half, bool numbered) const {
  const QRect cell = Cell(row, half);
  painter.save();
  painter.setClipRect(cell);
  painter.fillRect(cell, paper_);
  int lineEnd = cell.right();
  if (numbered) {
    const QFont font = NumberFont();
    const QString number = QLocale(QLocale::Arabic).toString(row);
    const QRect place = cell.adjusted(0, 0, -NumberInset, 0);
    painter.setFont(font);
    painter.setPen(NumberInk);
    painter.drawText(place, Qt::AlignRight | Qt::AlignVCenter, number);
    lineEnd = place.right() - QFontMetrics(font).horizontalAdvance(number) - NumberGap;
  }
  const std::size_t at = std::size_t(row);
  if (at < lines_.size())
    if (const auto& line = lines_[at][std::size_t(half)])
      painter.fillRect(
          QRect(QPoint(line->left, line->y), QPoint(std::min(line->right, lineEnd), line->y)),
          RuleInk);
  painter.restore();
}

}  // namespace nadrasil
