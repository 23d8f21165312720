// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_support/arabic_menu.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>

namespace nadrasil {
namespace {

// Not modal, as the boxes show their menus themselves: the menu goes when it closes.
void ShowRightToLeft(QMenu* menu, const QContextMenuEvent& event) {
  menu->setAttribute(Qt::WA_DeleteOnClose);
  MakeRightToLeft(*menu);
  menu->popup(RightToLeftMenuPosition(*menu, event.globalPos()));
}

}  // namespace

void MakeRightToLeft(QMenu& menu) { menu.setLayoutDirection(Qt::RightToLeft); }

QPoint RightToLeftMenuPosition(const QMenu& menu, QPoint pointer) {
  return pointer - QPoint(menu.sizeHint().width() - 1, 0);
}

void ShowStandardMenuRightToLeft(QTextEdit& box, const QContextMenuEvent& event) {
  ShowRightToLeft(box.createStandardContextMenu(event.pos()), event);
}

void ShowStandardMenuRightToLeft(QLineEdit& box, const QContextMenuEvent& event) {
  ShowRightToLeft(box.createStandardContextMenu(), event);
}

}  // namespace nadrasil
