// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>

class QContextMenuEvent;
class QLineEdit;
class QMenu;
class QTextEdit;

namespace nadrasil {

// Lays a pop-up menu with Arabic entries, and the submenus it has already, out right to left:
// labels flush right, submenus opening leftwards. A pop-up menu is a window of its own and takes
// the program's direction, not that of the widget it belongs to, so every Arabic menu calls this,
// a submenu added later too.
void MakeRightToLeft(QMenu& menu);

// Where a right-to-left menu goes so that it opens leftwards from the pointer, its right edge on
// the pointer's column. Qt does so itself only when the pointer is still where the menu was asked
// for, which a menu opened from the keyboard does not meet.
QPoint RightToLeftMenuPosition(const QMenu& menu, QPoint pointer);

// Shows a text box's own menu (copy, select all, ...) right to left, as the box's context menu
// event would otherwise show it left to right.
void ShowStandardMenuRightToLeft(QTextEdit& box, const QContextMenuEvent& event);
void ShowStandardMenuRightToLeft(QLineEdit& box, const QContextMenuEvent& event);

}  // namespace nadrasil
