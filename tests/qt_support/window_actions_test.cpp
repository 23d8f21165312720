// SPDX-License-Identifier: GPL-3.0-or-later
// A window's table of actions as the user meets it: its keys through the platform window, its
// entries in a menu.
#include "qt_support/window_actions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

namespace nadrasil {
namespace {

// A control that takes the focus and notes the keys that reach it.
class KeyNoter : public QWidget {
 public:
  explicit KeyNoter(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
  std::vector<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

class TestWindow : public QWidget {
 public:
  TestWindow() : field(new QLineEdit(this)), noter(new KeyNoter(this)) {
    field->setGeometry(0, 0, 100, 20);
    noter->setGeometry(0, 30, 100, 20);
    actions = AddWindowActions(*this, Actions());
  }

  static std::span<const WindowAction<TestWindow>> Actions();

  QLineEdit* field;
  KeyNoter* noter;
  WindowActions* actions;
  bool allowed = true;
  bool on = false;
  std::vector<std::string> ran;
};

constexpr WindowAction<TestWindow> Rows[] = {
    {.menuText = u"Count",
     .keys = {Qt::Key_F5, Qt::ControlModifier | Qt::Key_K},
     .run = [](TestWindow& window) { window.ran.push_back("count"); }},
    {.menuText = u"Guarded",
     .keys = {Qt::Key_F6},
     .run = [](TestWindow& window) { window.ran.push_back("guarded"); },
     .enabled = [](const TestWindow& window) { return window.allowed; }},
    {.keys = {Qt::Key_Down},
     .on = [](const TestWindow& window) -> QWidget* { return window.field; },
     .run = [](TestWindow& window) { window.ran.push_back("down"); }},
    {.keys = {Qt::Key_F7}},  // the focused control's own
    {.menuText = u"Menu only", .run = [](TestWindow& window) { window.ran.push_back("menu"); }},
    // A group of its own, whose text follows its state, also done by a letter typed on the field.
    {.menuText = u"Turn on",
     .keys = {Qt::Key_F8},
     .on = [](const TestWindow& window) -> QWidget* { return window.field; },
     .run = [](TestWindow& window) { window.on = !window.on; },
     .startsGroup = true,
     .menuTextNow = [](const TestWindow& window) -> std::u16string_view {
       return window.on ? u"Turn off" : u"Turn on";
     },
     .typed = u"ق"},
};

std::span<const WindowAction<TestWindow>> TestWindow::Actions() { return Rows; }

class WindowActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    Focus(window_.noter);
  }

  void Focus(QWidget* control) {
    control->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->hasFocus(); }));
  }

  void Press(QKeyCombination key) {
    QTest::keyClick(window_.windowHandle(), key.key(), key.keyboardModifiers());
  }

  using Ran = std::vector<std::string>;
  TestWindow window_;
};

TEST_F(WindowActionsTest, AnyOfARowsKeysDoesItWhereverTheFocusIs) {
  Press(Qt::Key_F5);
  Press(Qt::ControlModifier | Qt::Key_K);
  Focus(window_.field);
  Press(Qt::Key_F5);
  EXPECT_EQ(window_.ran, (Ran{"count", "count", "count"}));
  // Only Ctrl itself, pressed before K, reached the control.
  EXPECT_EQ(window_.noter->keys, (std::vector<int>{Qt::Key_Control}));
}

TEST_F(WindowActionsTest, ARowThatIsNotEnabledDoesNothing) {
  window_.allowed = false;
  Press(Qt::Key_F6);
  EXPECT_TRUE(window_.ran.empty());
  window_.allowed = true;
  Press(Qt::Key_F6);
  EXPECT_EQ(window_.ran, (Ran{"guarded"}));
}

TEST_F(WindowActionsTest, AControlsKeysWorkOnlyWhileItHasTheFocus) {
  Press(Qt::Key_Down);
  EXPECT_TRUE(window_.ran.empty());
  EXPECT_EQ(window_.noter->keys, (std::vector<int>{Qt::Key_Down})) << "left to the focused control";
  Focus(window_.field);
  Press(Qt::Key_Down);
  EXPECT_EQ(window_.ran, (Ran{"down"}));
}

TEST_F(WindowActionsTest, KeysARowOnlyNamesAreLeftToTheFocusedControl) {
  Press(Qt::Key_F7);
  EXPECT_TRUE(window_.ran.empty());
  EXPECT_EQ(window_.noter->keys, (std::vector<int>{Qt::Key_F7}));
}

// The rows with menu text, in the table's order, with their first key shown; greyed while the
// menu shows what cannot be done, and the key live again once it has closed.
TEST_F(WindowActionsTest, AMenuHoldsTheRowsWithTextGreyedWhenNotEnabled) {
  QMenu menu;
  window_.actions->AddEntriesTo(menu);
  const QList<QAction*> entries = menu.actions();
  ASSERT_EQ(entries.size(), 5);
  EXPECT_EQ(entries[0]->text(), "Count");
  EXPECT_EQ(entries[0]->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(entries[1]->text(), "Guarded");
  EXPECT_EQ(entries[2]->text(), "Menu only");
  EXPECT_TRUE(entries[2]->shortcut().isEmpty());

  for (bool allowed : {false, true}) {
    window_.allowed = allowed;
    menu.popup(window_.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_TRUE(entries[0]->isEnabled());
    EXPECT_EQ(entries[1]->isEnabled(), allowed);
    menu.hide();
  }
  window_.allowed = false;
  menu.popup(window_.mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  entries[2]->trigger();
  menu.hide();
  window_.allowed = true;
  Press(Qt::Key_F6);
  EXPECT_EQ(window_.ran, (Ran{"menu", "guarded"}));
}

TEST_F(WindowActionsTest, AGroupStartsAfterASeparatorAndAnEntryShowsItsTextAsThingsStand) {
  QMenu menu;
  window_.actions->AddEntriesTo(menu);
  const QList<QAction*> entries = menu.actions();
  ASSERT_EQ(entries.size(), 5);
  EXPECT_TRUE(entries[3]->isSeparator());
  for (const char* text : {"Turn on", "Turn off"}) {
    menu.popup(window_.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_EQ(entries[4]->text(), text);
    entries[4]->trigger();
    menu.hide();
  }
  EXPECT_FALSE(window_.on);
}

// The letter on the row's control, with no modifier; elsewhere, or with one, it is the focused
// control's.
TEST_F(WindowActionsTest, ALetterTypedOnTheRowsControlDoesIt) {
  const auto type = [&](QWidget* on, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, 0x0642, modifiers, QString(QChar(0x0642)));
    QApplication::sendEvent(on, &press);
  };
  type(window_.noter, Qt::NoModifier);
  EXPECT_FALSE(window_.on);
  EXPECT_EQ(window_.noter->keys, (std::vector<int>{0x0642}));
  Focus(window_.field);
  type(window_.field, Qt::ShiftModifier);
  EXPECT_FALSE(window_.on);
  type(window_.field, Qt::NoModifier);
  EXPECT_TRUE(window_.on);
  EXPECT_EQ(window_.field->text(), QString(QChar(0x0642))) << "only the plain letter was taken";
}

}  // namespace
}  // namespace nadrasil
