// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/hotspot.h"

#include <QMouseEvent>
#include <QPainter>
#include <variant>

#include "content/chapter_catalogue.h"
#include "qt_support/conversions.h"

namespace nadrasil {
namespace {

// What a screen reader says for the hotspot: what is painted under it.
QString AccessibleNameOf(const HotspotAction& action) {
  const auto* chapter = std::get_if<BookPlace>(&action);
  return ToQString(chapter ? chapter->Entry().Title : ExitWord);
}

}  // namespace

Hotspot::Hotspot(const HotspotEntry& entry, QWidget* parent) : QWidget(parent), entry_(entry) {
  SetAccessibleRole(this, QAccessible::Button);
  setObjectName(NameToQString(entry.name));
  setGeometry(PixelRect(entry.rect));
  setFocusPolicy(Qt::TabFocus);
  // No background, and nothing painted without the focus mark: the main art shows through.
  setAttribute(Qt::WA_NoSystemBackground);
  setAccessibleName(AccessibleNameOf(entry.action));
}

void Hotspot::ShowFocusMark(bool show) {
  if (show == markShown_) return;
  markShown_ = show;
  if (hasFocus()) update();
}

void Hotspot::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void Hotspot::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click) emit clicked(entry_);
}

void Hotspot::paintEvent(QPaintEvent*) {
  if (!markShown_ || !hasFocus()) return;
  // Two lines, dotted dark inside light, so that the mark shows on any part of the art.
  QPainter painter(this);
  const QRect outer = rect().adjusted(0, 0, -1, -1);
  painter.setPen(QPen(Qt::white, 1));
  painter.drawRect(outer);
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter.drawRect(outer.adjusted(1, 1, -1, -1));
}

// QWidget's own handlers repaint on every change of focus, and a hotspot's repaint is the main
// window's: the art decoded again whenever a chapter window opens or closes. Only a shown mark
// needs one.
void Hotspot::focusInEvent(QFocusEvent*) {
  if (markShown_) update();
}

void Hotspot::focusOutEvent(QFocusEvent*) {
  if (markShown_) update();
}

}  // namespace nadrasil
