// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QRect>
#include <map>
#include <optional>

#include "chapter_window/verse_paper.h"
#include "learning/hidden_verses.h"
#include "learning/verse_mark.h"

namespace nadrasil {

// The chapter's verse picture, one verse line to a row. A click on a row asks for that verse, a
// right click for its menu. While a verse verb plays it marks the row being heard with a frame
// round it, or, during the learner's turn in talqeen, with a bar at the line's start; the row of
// a verse a search found has a thinner outline of another colour. Every mark stands out from the
// row's ground by 3 to 1 at least and lies on the row's rules and margins, never its ink.
// A verse row may be hidden, wholly or its second half-line only, as VersePaper covers a cell; the
// rules stay, and a mark is drawn over the paper as over the verse. Unmarked and with nothing
// hidden it is exactly the stored picture. Takes no focus.
class VersePicture : public QLabel {
  Q_OBJECT

 public:
  VersePicture(const QPixmap& picture, QWidget* parent);

  // How many of the picture's rows are verse lines; none until told.
  void SetVerseRows(int rows) { rows_ = rows; }

  // Marks a row, or none; repaints only the rows that change. Either way the outline of a verse
  // found goes: what plays now is what the picture shows.
  void SetMark(std::optional<VerseMark> mark);
  std::optional<VerseMark> Mark() const { return mark_; }

  // Outlines the row of a verse a search found, or none.
  void SetFound(std::optional<int> row);

  // Hides as much of a verse row as is not shown; repaints it if that changes.
  void SetShown(int row, VerseShown shown);
  VerseShown Shown(int row) const;

  // The verse row under a point of the widget, 1 for the top row; none beyond the verse rows.
  std::optional<int> RowAt(QPoint point) const;
  QRect RowRect(int row) const;

 signals:
  // A left click on a row; `slowly` when Shift was held.
  void rowClicked(int row, bool slowly);
  // A right click on a row, at `globalPos`.
  void rowMenuRequested(int row, QPoint globalPos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  int rows_ = 0;
  std::optional<VerseMark> mark_;
  std::optional<int> found_;
  std::optional<int> pressedRow_;
  std::map<int, VerseShown> hidden_;  // the rows not wholly shown
  std::optional<VersePaper> paper_;   // measured when a row is first hidden
};

}  // namespace nadrasil
