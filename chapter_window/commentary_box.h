// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QTextEdit>
#include <string>

namespace nadrasil {

// The read-only, right-to-left box that holds a chapter's commentary. Every line is set flush
// right and breaks only where the text breaks it; longer lines are reached with the horizontal
// scroll bar. The user can scroll, select and copy, but not change the text; Enter does nothing.
class CommentaryBox : public QTextEdit {
  Q_OBJECT

 public:
  CommentaryBox(const std::u16string& text, QColor ink, QColor face, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FitLineWidth();
  void ShowStart();

  int widestLine_ = 0;
};

}  // namespace nadrasil
