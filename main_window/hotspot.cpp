// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/hotspot.h"

#include <QMouseEvent>

#include "content/chapter_catalogue.h"
#include "qt_support/accessible_role.h"
#include "qt_support/conversions.h"

namespace nadrasil {
namespace {

// What a screen reader says for the hotspot: what is painted under it.
QString AccessibleNameOf(const HotspotAction& action) {
  if (action.kind == HotspotAction::Kind::EndProgram) return ToQString(ExitWord);
  const ChapterEntry* entry = EntryAt(action.chapter);
  return entry ? ToQString(entry->Title) : QString();
}

}  // namespace

Hotspot::Hotspot(const HotspotEntry& entry, QWidget* parent) : QWidget(parent), entry_(entry) {
  SetAccessibleRole(this, QAccessible::Button);
  setObjectName(NameToQString(entry.name));
  setGeometry(PixelRect(entry.rect));
  setFocusPolicy(Qt::NoFocus);
  // No background and no paintEvent: the main art shows through unchanged.
  setAttribute(Qt::WA_NoSystemBackground);
  setAccessibleName(AccessibleNameOf(entry.action));
}

void Hotspot::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void Hotspot::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click) emit clicked(entry_);
}

}  // namespace nadrasil
