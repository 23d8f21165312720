// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_support/announcer.h"

#include <QAccessible>

#include "qt_support/accessible_role.h"

namespace nadrasil {

// A window of its own, never put on the screen: a screen reader speaks a notification after
// the names of the windows it lies in, and a notification that is itself a window lies in none.
Announcer::Announcer(QWidget* window) : QWidget(window, Qt::Tool) {
  SetAccessibleRole(this, QAccessible::Notification);
  setObjectName("announcer");
  setAttribute(Qt::WA_DontShowOnScreen);
  setAttribute(Qt::WA_ShowWithoutActivating);
  hide();
}

void Announcer::Say(const QString& text) {
  // Appearing is what is spoken: a text said again appears again.
  hide();
  setAccessibleName(text);
  show();
}

}  // namespace nadrasil
