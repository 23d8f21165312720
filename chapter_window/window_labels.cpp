// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/window_labels.h"

#include <QLabel>

namespace nadrasil {
namespace {

// In from the frame's left edge as far as its caption is from the right one.
constexpr int CaptionInset = 8;
// Between the square's right edge and a note, clear of the box the square stands in.
constexpr int SquareGap = 24;

}  // namespace

QLabel* NewCaptionLineLabel(QWidget& verseFrame, const char* objectName) {
  auto* label = new QLabel(&verseFrame);
  label->setObjectName(objectName);
  label->setAutoFillBackground(true);  // over the frame's line, as the caption is
  label->setContentsMargins(2, 0, 2, 0);
  label->move(CaptionInset, 0);
  label->hide();
  return label;
}

void PlaceBesideSquare(QWidget& note, const QWidget& square) {
  note.move(square.geometry().right() + 1 + SquareGap,
            square.geometry().center().y() - note.height() / 2);
}

}  // namespace nadrasil
