// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QTextEdit>
#include <cstddef>
#include <optional>
#include <string>

#include "content/book_place.h"

namespace nadrasil {

// The read-only, right-to-left box that holds a chapter's commentary. Every line is set flush
// right and breaks only where the text breaks it; longer lines are reached with the horizontal
// scroll bar. The user can scroll, select and copy, but not change the text; Enter does nothing.
// Ctrl with the wheel, plus, minus or 0 steps the text size up, down or back to normal; the lines
// stay whole at every size. A new box starts at the normal size. Its text may be hidden while the
// learner tests themselves, since it quotes the verses: the box stays, empty, and the text comes
// back where it was left.
class CommentaryBox : public QTextEdit {
  Q_OBJECT

 public:
  CommentaryBox(const std::u16string& text, QColor ink, QColor face, QWidget* parent);

  // One step larger or smaller, within the sizes on offer; nothing happens at either end.
  void ZoomIn();
  void ZoomOut();
  // Back to the commentary's own size.
  void ResetZoom();

  void SetTextHidden(bool hidden);
  bool TextHidden() const { return hiddenAt_.has_value(); }

  // Opens with this stretch selected and scrolled into view, instead of at the first line.
  void ShowOnOpening(const CommentaryPlace& place) { shownOnOpening_ = place; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ZoomTo(std::size_t step);
  void MeasureLines();
  void FitLineWidth();
  void ShowStart();

  std::size_t zoomStep_;
  int wheelAngle_ = 0;  // wheel turns not yet worth a whole step
  int widestLine_ = 0;
  std::optional<CommentaryPlace> shownOnOpening_;
  QString text_;
  std::optional<QPoint> hiddenAt_;  // while hidden, where the text was scrolled to
};

}  // namespace nadrasil
