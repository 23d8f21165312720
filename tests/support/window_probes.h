// SPDX-License-Identifier: GPL-3.0-or-later
// What a chapter window test reads of a pop-up menu, and of what the window tells a screen
// reader.
#pragma once

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStringList>
#include <QWidget>

namespace nadrasil::testing {

// The entries of a menu, separators left out.
inline QStringList Texts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions())
    if (!action->isSeparator()) texts << action->text();
  return texts;
}

// Right-clicks `on` at `at`, and gives the pop-up menu that opened, if any.
inline QMenu* OpenMenu(QWidget* on, QPoint at) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, on->mapToGlobal(at));
  QApplication::sendEvent(on, &event);
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The entry of `menu` with this text, if any.
inline QAction* Entry(const QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions())
    if (action->text() == text) return action;
  return nullptr;
}

// Chooses an entry and closes the menu.
inline void Choose(QMenu* menu, const QString& text) {
  if (QAction* action = menu ? Entry(*menu, text) : nullptr) {
    action->trigger();
    menu->close();
    return;
  }
  ADD_FAILURE() << "no entry " << text.toStdString();
}

// What the window announces to assistive technology: the text of each notification as it
// appears (a screen reader speaks one as it appears), in order.
class Announcements : public QObject {
 public:
  Announcements() { qApp->installEventFilter(this); }
  ~Announcements() override { qApp->removeEventFilter(this); }

  const QStringList& Said() const { return said_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType())
      if (QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(watched);
          shown && shown->role() == QAccessible::Notification)
        said_ << shown->text(QAccessible::Name);
    return false;
  }

 private:
  QStringList said_;
};

}  // namespace nadrasil::testing
