// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/hotspot.h"

#include <QMouseEvent>

#include "qt_support/conversions.h"

namespace nadrasil {

Hotspot::Hotspot(const HotspotEntry& entry, QWidget* parent) : QWidget(parent), entry_(entry) {
  setObjectName(NameToQString(entry.name));
  setGeometry(PixelRect(entry.rect));
  setFocusPolicy(Qt::NoFocus);
  // No background and no paintEvent: the main art shows through unchanged.
  setAttribute(Qt::WA_NoSystemBackground);
}

void Hotspot::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void Hotspot::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click) emit clicked(entry_);
}

}  // namespace nadrasil
