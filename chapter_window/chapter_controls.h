// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace nadrasil {

// A group frame with a flat one-line border and its caption in its own ink at the top-left.
// It takes no focus.
class CaptionedFrame : public QWidget {
  Q_OBJECT

 public:
  CaptionedFrame(const QString& caption, QColor captionInk, QColor paper, QWidget* parent);

  QString Caption() const { return caption_; }
  QColor CaptionInk() const { return captionInk_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
  QColor captionInk_;
};

// A filled rectangle with a one-pixel outline, drawn behind the recitation control. It takes
// neither focus nor clicks.
class OutlinedBox : public QWidget {
  Q_OBJECT

 public:
  OutlinedBox(QColor fill, QColor outline, QWidget* parent);

  QColor Fill() const { return fill_; }
  QColor Outline() const { return outline_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  QColor outline_;
};

// A push button with a flat face in a colour of its own (the style draws its edge, caption, focus
// and pressed looks around it) that Enter presses only while it has the focus: it is never a
// dialog's default button, so Enter elsewhere in the window leaves it alone.
class BackButton : public QPushButton {
  Q_OBJECT

 public:
  BackButton(const QString& caption, QColor face, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor face_;
};

}  // namespace nadrasil
