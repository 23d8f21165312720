// SPDX-License-Identifier: GPL-3.0-or-later
// Arabic menus as they are drawn: where each label's ink lies in its entry.
#include "qt_support/arabic_menu.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QImage>
#include <QMenu>
#include <QStyle>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace nadrasil {
namespace {

// Labels of different widths, so that labels lined up at one end are not at the other.
const char16_t* const Labels[] = {u"تشغيل", u"تلقين ببطء من هذا البيت", u"إيقاف", u"متابعة ببطء"};

// The leftmost and rightmost columns of an entry's ink: whatever differs clearly from the entry's
// commonest colour, its ground.
struct Ink {
  int left = 0;
  int right = -1;
};

Ink InkOf(const QImage& menu, QRect entry) {
  QHash<QRgb, int> colours;
  for (int y = entry.top(); y <= entry.bottom(); ++y)
    for (int x = entry.left(); x <= entry.right(); ++x) ++colours[menu.pixel(x, y)];
  QRgb ground = 0;
  int most = 0;
  for (auto it = colours.cbegin(); it != colours.cend(); ++it)
    if (it.value() > most) most = it.value(), ground = it.key();
  Ink ink{entry.right() + 1, entry.left() - 1};
  for (int y = entry.top(); y <= entry.bottom(); ++y)
    for (int x = entry.left(); x <= entry.right(); ++x)
      if (std::abs(qGray(menu.pixel(x, y)) - qGray(ground)) > 80)
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
  return ink;
}

// An entry of a menu as drawn: the ink in it, and whether it opens a submenu.
struct DrawnEntry {
  Ink ink;
  bool opensSubmenu;
};

// Shows the menu, draws it and closes it: each of its entries, separators aside.
std::vector<DrawnEntry> DrawnEntries(QMenu& menu) {
  menu.popup(QPoint(200, 100));
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
  const QImage drawn = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // An entry's place may take in the menu's frame at its edges.
  const int frame = menu.style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, &menu) +
                    menu.style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, &menu) + 1;
  std::vector<DrawnEntry> entries;
  for (QAction* action : menu.actions())
    if (!action->isSeparator()) {
      const QRect place = menu.actionGeometry(action).adjusted(frame, frame, -frame, -frame);
      entries.push_back({InkOf(drawn, place), action->menu() != nullptr});
    }
  menu.close();
  return entries;
}

// Every label ends at one column on the right, where an Arabic line starts, and begins further
// left the longer it is. (A submenu's entry has its arrow at the left.)
void ExpectFlushRight(QMenu& menu) {
  ASSERT_EQ(menu.layoutDirection(), Qt::RightToLeft);
  const std::vector<DrawnEntry> entries = DrawnEntries(menu);
  ASSERT_GE(entries.size(), 2u);
  const Ink& first = entries.front().ink;
  bool leftsDiffer = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i) + " of " + menu.title().toStdString());
    const Ink& ink = entries[i].ink;
    ASSERT_LE(ink.left, ink.right) << "an entry without ink";
    EXPECT_NEAR(ink.right, first.right, 2) << "labels not lined up on the right";
    if (!entries[i].opensSubmenu) leftsDiffer |= std::abs(ink.left - first.left) > 10;
  }
  EXPECT_TRUE(leftsDiffer) << "labels lined up on the left";
}

QMenu* AddLabels(QMenu& menu) {
  for (const char16_t* label : Labels) menu.addAction(QString::fromUtf16(label));
  return &menu;
}

// A menu and its submenus: one made before the menu was made right to left, as Qt makes those of
// its own menus, and one made right to left on its own and added afterwards.
TEST(ArabicMenu, EveryLabelOfAMenuAndOfItsSubmenusIsFlushRight) {
  QMenu menu;
  AddLabels(menu);
  QMenu* before = AddLabels(*menu.addMenu(QString::fromUtf16(u"البيت ١")));
  MakeRightToLeft(menu);
  auto* after = new QMenu(QString::fromUtf16(u"البيت ٢"), &menu);
  MakeRightToLeft(*AddLabels(*after));
  menu.addSeparator();
  menu.addMenu(after);

  ExpectFlushRight(menu);
  ExpectFlushRight(*before);
  ExpectFlushRight(*after);
}

}  // namespace
}  // namespace nadrasil
