// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_support/arabic_menu.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTextEdit>

namespace nadrasil {
namespace {

// The program's style, but drawing with the direction each entry is drawn in. A style mirrors an
// entry's parts by the direction the menu gives it, yet aligns the label by the painter's, which
// does not follow the menu: left alone, an Arabic label starts at the left of its place.
class RightToLeftMenuStyle : public QProxyStyle {
 public:
  RightToLeftMenuStyle() : QProxyStyle(QApplication::style()->name()) {}

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const Qt::LayoutDirection painters = painter->layoutDirection();
    painter->setLayoutDirection(option->direction);
    QProxyStyle::drawControl(element, option, painter, widget);
    painter->setLayoutDirection(painters);
  }
};

// One for every Arabic menu, going with the application.
QStyle& MenuStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new RightToLeftMenuStyle;
    style->setParent(qApp);
  }
  return *style;
}

// Not modal, as the boxes show their menus themselves: the menu goes when it closes.
void ShowRightToLeft(QMenu* menu, const QContextMenuEvent& event) {
  menu->setAttribute(Qt::WA_DeleteOnClose);
  MakeRightToLeft(*menu);
  menu->popup(RightToLeftMenuPosition(*menu, event.globalPos()));
}

}  // namespace

void MakeRightToLeft(QMenu& menu) {
  menu.setLayoutDirection(Qt::RightToLeft);
  menu.setStyle(&MenuStyle());
  for (const QAction* action : menu.actions())
    if (QMenu* submenu = action->menu()) MakeRightToLeft(*submenu);
}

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
