// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include "main_window/hotspot_table.h"

namespace nadrasil {

// An invisible click region over a painted button of the main art. It draws nothing, takes no
// focus and keeps the parent's pointer; a left-button press and release inside it is a click.
// Its rectangle is half-open, as every widget's is: the pixel at left + width is outside.
class Hotspot : public QWidget {
  Q_OBJECT

 public:
  Hotspot(const HotspotEntry& entry, QWidget* parent);

 signals:
  void clicked(const nadrasil::HotspotEntry& entry);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const HotspotEntry& entry_;
  bool pressed_ = false;
};

}  // namespace nadrasil
