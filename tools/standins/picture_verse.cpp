// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFontMetricsF>
#include <QPainter>
#include <array>

#include "content/picture_sizes.h"
#include "tools/asset_check/chapter_figures.h"
#include "tools/standins/picture_canvas.h"
#include "tools/standins/picture_painting.h"
#include "tools/standins/standin_verses.h"

namespace nadrasil::tools {
namespace {

// The middle rule's length and each closing rule both come from this height: three rows end at y =
// 32, 64 and 96.
constexpr int RowHeight = VerseRowHeight;  // each row closed by its rule at y = 32, 64, ...
// The right half spans x = 278 to the last column and the left half x = 1 to 277, so this column
// belongs to neither half's text.
constexpr int MiddleRuleX = 277;
constexpr int LetterSize = 19;
constexpr int SmallestLetterSize = 14;
constexpr qreal BaselineInRow = 22;
constexpr qreal HalfLinePadding = 12;

const QColor Ground(252, 250, 243);
const QColor Ink(34, 28, 22);

// The font for a half-line: the usual size, a little smaller for a half-line too long for it.
QFont FittingFont(const QString& text, qreal width) {
  // Steps down one point at a time from 19 and stops at 14 even if the text is still too wide, so
  // a very long half-line can overrun its padding.
  for (int size = LetterSize;; --size) {
    const QFont font = ArabicFont(size);
    // Testing the smallest size first is what ends the loop, whatever the text.
    if (size == SmallestLetterSize || QFontMetricsF(font).tightBoundingRect(text).width() <= width)
      return font;
  }
}

void PaintHalfLine(QPainter& painter, const QString& text, qreal left, qreal right,
                   qreal baseline) {
  // Centres the visible ink rather than the advance box. Subtracting ink.left() cancels the
  // glyph's side bearing: for the left half (1 to 277, centre 139), ink 100 wide starting at 3 is
  // drawn at x = 139 - 50 - 3 = 86.
  const QRectF ink = QFontMetricsF(painter.font()).tightBoundingRect(text);
  painter.drawText(QPointF((left + right) / 2 - ink.width() / 2 - ink.left(), baseline), text);
}

}  // namespace

QImage PaintVerseImage(int chapter) {
  // `chapter` indexes Figures unchecked, so it must be a valid chapter index.
  const int rows = Figures[std::size_t(chapter)].verseRows;
  QImage picture = BlankCanvas(VerseImageWidth, VerseImageHeight, Ground);
  QPainter painter(&picture);
  // The last pixel column and row, where the right and bottom frame lines lie.
  const int right = VerseImageWidth - 1, bottom = VerseImageHeight - 1;
  painter.fillRect(0, 0, VerseImageWidth, 1, Ink);
  painter.fillRect(0, bottom, VerseImageWidth, 1, Ink);
  painter.fillRect(0, 0, 1, VerseImageHeight, Ink);
  painter.fillRect(right, 0, 1, VerseImageHeight, Ink);
  // Runs only through the ruled rows, rows * RowHeight pixels, not to the bottom frame.
  painter.fillRect(MiddleRuleX, 0, 1, rows * RowHeight, Ink);

  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(Ink);
  // Arabic reads from the right: the first half-line of a verse stands right of the middle rule.
  const qreal halves[2][2] = {{MiddleRuleX + 1.0, static_cast<qreal>(right)}, {1.0, MiddleRuleX}};
  for (int row = 0; row < rows; ++row) {
    const int top = row * RowHeight;
    // Starting at x = 1 and spanning width - 2 keeps the rule between the two side frame lines.
    painter.fillRect(1, top + RowHeight, VerseImageWidth - 2, 1, Ink);
    // Verse numbers are 1-based while rows are 0-based.
    const Verse verse = StandinVerse(chapter, row + 1);
    for (int half = 0; half < 2; ++half) {
      const qreal left = halves[half][0], end = halves[half][1];
      const QString text = QString::fromUtf8(verse[std::size_t(half)].data(),
                                             qsizetype(verse[std::size_t(half)].size()));
      // The text may use the half's width less 12 px of padding on each side.
      painter.setFont(FittingFont(text, end - left - 2 * HalfLinePadding));
      PaintHalfLine(painter, text, left, end, top + BaselineInRow);
    }
  }
  return picture;
}

}  // namespace nadrasil::tools
