// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace nadrasil::tools {

// Arabic lettering laid out to sit in a box: one line, or two split at a space.
struct Lettering {
  QFont font;
  QStringList lines;
};

// The largest pixel size from maxSize down to minSize at which `text` fits `box` on one line,
// else on two; throws std::runtime_error if it fits at none.
Lettering FitLettering(const QString& text, QSizeF box, int maxSize, int minSize);

// Paints the lettering centred on the box by the ink of its glyphs (not by the font's line
// height, which Naskh makes very tall to leave room for stacked marks).
void PaintLettering(QPainter& painter, const Lettering& lettering, const QRectF& box);

}  // namespace nadrasil::tools
