// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <utility>

namespace nadrasil::floors {

// A top-level window that paints one picture at its top-left corner, placed where the reader
// places its main window: the shape of the reader at start-up, and nothing more.
class PictureWindow : public QWidget {
 public:
  explicit PictureWindow(QImage picture) : picture_(std::move(picture)) {
    setGeometry(110, 68, 572, 447);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture_); }

 private:
  QImage picture_;
};

}  // namespace nadrasil::floors
