// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_support/arabic_menu.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <memory>

namespace nadrasil {
namespace {

void ShowRightToLeft(QMenu* made, const QContextMenuEvent& event) {
  const std::unique_ptr<QMenu> menu(made);
  MakeRightToLeft(*menu);
  menu->exec(RightToLeftMenuPosition(*menu, event.globalPos()));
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
