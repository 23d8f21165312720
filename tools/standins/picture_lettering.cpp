// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/standins/picture_lettering.h"

#include <QFontMetricsF>
#include <algorithm>
#include <stdexcept>

#include "tools/standins/picture_canvas.h"

namespace nadrasil::tools {
namespace {

// Baseline-to-baseline distance of two-line lettering, in font pixel sizes.
constexpr qreal LinePitch = 1.05;

// Lines are stacked with baselines pitch apart from 0, the first line's baseline, so the box top
// is negative. Each line's ink is shifted to start at x = 0, so the width is that of the widest
// line.
QRectF InkBox(const QFont& font, const QStringList& lines) {
  const QFontMetricsF metrics(font);
  const qreal pitch = LinePitch * font.pixelSize();
  QRectF box;
  for (int i = 0; i < lines.size(); ++i) {
    QRectF ink = metrics.tightBoundingRect(lines[i]);
    ink.translate(-ink.left(), i * pitch);  // each line is centred on its own
    box = box.isNull() ? ink : box.united(ink);
  }
  return box;
}

bool Fits(const QFont& font, const QStringList& lines, QSizeF box) {
  const QRectF ink = InkBox(font, lines);
  return ink.width() <= box.width() && ink.height() <= box.height();
}

// The split at a space that keeps the longer of the two lines shortest.
QStringList SplitInTwo(const QString& text, const QFont& font) {
  const QFontMetricsF metrics(font);
  const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
  QStringList best;
  qreal bestWidth = 0;
  // Each cut between words is tried, and the first of equal widths is kept. With fewer than two
  // words nothing is tried and the list comes back empty, which FitLettering checks.
  for (int cut = 1; cut < words.size(); ++cut) {
    const QStringList lines{words.mid(0, cut).join(u' '), words.mid(cut).join(u' ')};
    const qreal width =
        std::max(metrics.horizontalAdvance(lines[0]), metrics.horizontalAdvance(lines[1]));
    if (best.isEmpty() || width < bestWidth) {
      best = lines;
      bestWidth = width;
    }
  }
  return best;
}

}  // namespace

Lettering FitLettering(const QString& text, QSizeF box, int maxSize, int minSize) {
  const QString trimmed = text.trimmed();
  // At each size one line is tried before two, so a larger two-line fit beats a smaller one-line
  // fit. If minSize exceeds maxSize the loop is skipped and it throws.
  for (int size = maxSize; size >= minSize; --size) {
    const QFont font = ArabicFont(size);
    if (Fits(font, {trimmed}, box)) return {font, {trimmed}};
    const QStringList two = SplitInTwo(trimmed, font);
    if (!two.isEmpty() && Fits(font, two, box)) return {font, two};
  }
  throw std::runtime_error("pictures: \"" + trimmed.toStdString() + "\" does not fit its box");
}

void PaintLettering(QPainter& painter, const Lettering& lettering, const QRectF& box) {
  const QFontMetricsF metrics(lettering.font);
  const qreal pitch = LinePitch * lettering.font.pixelSize();
  const QRectF block = InkBox(lettering.font, lettering.lines);
  // This moves the ink's centre onto the box's centre. For example, ink from -30 to 10 about the
  // first baseline, in a box centred at y = 50, puts that baseline at 60 and the ink at 30 to 70.
  const qreal firstBaseline = box.center().y() - block.center().y();
  painter.setFont(lettering.font);
  for (int i = 0; i < lettering.lines.size(); ++i) {
    const QRectF ink = metrics.tightBoundingRect(lettering.lines[i]);
    const qreal left = box.center().x() - ink.width() / 2 - ink.left();
    painter.drawText(QPointF(left, firstBaseline + i * pitch), lettering.lines[i]);
  }
}

}  // namespace nadrasil::tools
