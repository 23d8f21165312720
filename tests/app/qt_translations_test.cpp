// SPDX-License-Identifier: GPL-3.0-or-later
// The words Qt draws for the program, inside the program's own application object: Arabic, from
// the catalogue the system's Qt keeps, while the layout stays as the windows were made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "app/reader_application.h"
#include "chapter_window/commentary_box.h"
#include "content/content_store.h"
#include "main_window/main_window.h"
#include "tests/support/fake_audio_input.h"
#include "tests/support/fake_audio_output.h"

namespace nadrasil {
namespace {

// The words of Debian's Qt 6.4 Arabic catalogue (qtbase_ar.qm) for the commentary's menu and the
// message box button.
const QString ArabicCopy = QString::fromUtf8("ا&نسخ");
const QString ArabicSelectAll = QString::fromUtf8("حدّد الكلّ");
const QString ArabicOk = QString::fromUtf8("حسنًا");

// Opens the commentary box's right-button menu and reads its entries.
QStringList CommentaryMenuEntries(QWidget*& menu_seen) {
  const ContentStore store;
  CommentaryBox box(store.CommentaryOf(3), Qt::black, Qt::white, nullptr);
  box.setGeometry(100, 100, 553, 185);
  box.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));

  const QPoint at = box.viewport()->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, box.viewport()->mapToGlobal(at));
  QApplication::sendEvent(box.viewport(), &event);  // the menu pops up and stays
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  menu_seen = menu;
  QStringList entries;
  if (!menu) return entries;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) entries << action->text().section(u'\t', 0, 0);  // no shortcut
  menu->close();
  return entries;
}

TEST(QtTranslations, TheCommentaryMenuIsInArabic) {
  QWidget* menu = nullptr;
  const QStringList entries = CommentaryMenuEntries(menu);
  ASSERT_NE(menu, nullptr) << "no menu opened";
  EXPECT_TRUE(entries.contains(ArabicCopy)) << entries.join(" | ").toStdString();
  EXPECT_TRUE(entries.contains(ArabicSelectAll)) << entries.join(" | ").toStdString();
  for (const QString& entry : entries)
    EXPECT_FALSE(entry.contains(QRegularExpression("[A-Za-z]"))) << entry.toStdString();
}

TEST(QtTranslations, TheMessageBoxButtonIsInArabic) {
  // The message box that tells of an unexpected error has this one button.
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Nadrasil"), QStringLiteral("text"),
                  QMessageBox::Ok);
  ASSERT_NE(box.button(QMessageBox::Ok), nullptr);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), ArabicOk);
}

TEST(QtTranslations, TheLayoutDirectionStaysAsTheWindowsWereMade) {
  // The Arabic catalogue asks Qt for right-to-left; the windows keep their own directions.
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
  const ContentStore store;
  testing::FakeAudioOutput output;
  testing::FakeAudioInput input;
  MainWindow window(store, output, input);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.findChild<QWidget*>("mnuViewOptions")->geometry(), QRect(400, 16, 153, 33))
      << "the hotspots are not mirrored";
}

}  // namespace
}  // namespace nadrasil

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  nadrasil::ReaderApplication application;
  return RUN_ALL_TESTS();
}
