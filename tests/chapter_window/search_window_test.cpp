// SPDX-License-Identifier: GPL-3.0-or-later
// The search window as a reader uses it: typing, reading the places found, choosing one; and the
// chapter window it leads to, opened at the place.
#include "chapter_window/search_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <optional>

#include "chapter_window/commentary_box.h"
#include "tests/support/fake_audio_output.h"
#include "tests/support/modal_probe.h"

namespace nadrasil {
namespace {

using testing::FakeAudioOutput;
using testing::WithModalWindow;

// Chapter 3's second line, as the book has it: the word is written with a tatweel.
const QString Chapter3Title = QString::fromUtf16(u"حكم الساكن قبل الهمز");
const QString WordInBook = QString::fromUtf16(u"التـعريف");
const QString WordTyped = QString::fromUtf16(u"التعريف");

// Types the text as key presses carrying Arabic characters (QTest's own typing knows only ASCII).
void Type(QWidget* field, const QString& text) {
  for (QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), {});
    QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), {});
  }
}

class SearchWindowTest : public ::testing::Test {
 protected:
  // Types into a fresh search window, lets `inspect` look, then presses `key` in the field.
  std::optional<ChapterRequest> TypeAndPress(const QString& typed, Qt::Key key,
                                             const std::function<void(SearchWindow&)>& inspect) {
    SearchWindow window(store_, nullptr);
    std::optional<ChapterRequest> chosen;
    WithModalWindow([&] { chosen = window.Choose(); },
                    [&](QWidget*) {
                      EXPECT_TRUE(QTest::qWaitFor([&] { return window.QueryField()->hasFocus(); }));
                      Type(window.QueryField(), typed);
                      if (inspect) inspect(window);
                      QTest::keyClick(window.windowHandle(), key);
                    });
    return chosen;
  }

  const ContentStore store_;
  FakeAudioOutput output_;
};

TEST_F(SearchWindowTest, ListsEachPlaceWithItsChapterAndLineAndChoosesOneWithEnter) {
  const auto chosen = TypeAndPress(WordTyped, Qt::Key_Return, [](SearchWindow& window) {
    EXPECT_EQ(window.windowTitle(), QString::fromUtf16(u"بحث"));
    ASSERT_GE(window.Places()->count(), 1);
    const QString first = window.Places()->item(0)->text();
    EXPECT_TRUE(first.startsWith(Chapter3Title)) << first.toStdString();
    EXPECT_TRUE(first.contains(QString::fromUtf16(u"السطر 2"))) << first.toStdString();
    EXPECT_TRUE(first.contains(WordInBook)) << first.toStdString();
  });
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->chapter, 3);
  ASSERT_TRUE(chosen->place.has_value());
  EXPECT_EQ(chosen->place->line, 1);
  EXPECT_EQ(chosen->place->end - chosen->place->begin, static_cast<std::size_t>(WordInBook.size()));
}

TEST_F(SearchWindowTest, NothingFoundAndNothingTypedListNothingAndChooseNothing) {
  for (const QString& typed : {QString::fromUtf16(u"غيرموجود"), QString()}) {
    const auto chosen = TypeAndPress(typed, Qt::Key_Return, [&](SearchWindow& window) {
      EXPECT_EQ(window.Places()->count(), 0);
      if (!typed.isEmpty()) {
        EXPECT_EQ(window.findChild<QLabel*>("count")->text(), QString::fromUtf16(u"لا نتائج"));
      }
    });
    EXPECT_FALSE(chosen.has_value()) << typed.toStdString();
  }
  EXPECT_FALSE(TypeAndPress(WordTyped, Qt::Key_Escape, {}).has_value()) << "Esc chooses nothing";
}

TEST_F(SearchWindowTest, AChapterOpenedAtAPlaceShowsItSelectedInViewWithTheFocus) {
  const auto chosen = TypeAndPress(WordTyped, Qt::Key_Return, {});
  ASSERT_TRUE(chosen.has_value());
  ChapterWindow chapter(store_, output_);
  WithModalWindow([&] { chapter.Open(chosen->chapter, nullptr, chosen->place); },
                  [&](QWidget* window) {
                    auto* box = window->findChild<CommentaryBox*>();
                    ASSERT_NE(box, nullptr);
                    EXPECT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
                    EXPECT_EQ(box->textCursor().selectedText(), WordInBook);
                    EXPECT_TRUE(box->viewport()->rect().contains(box->cursorRect()));
                  });
}

// Ctrl+F in a chapter window opens the search over it; the place chosen there is where the window
// is left for.
TEST_F(SearchWindowTest, CtrlFInAChapterWindowLeavesItForThePlaceChosen) {
  ChapterWindow chapter(store_, output_);
  std::optional<ChapterRequest> request;
  QString searchTitle;
  bool asked = false;
  // Keys are sent from a timer of their own: the search window's modal loop, which Ctrl+F starts,
  // must not run inside the probe, which could then not see it.
  QTimer probe;
  probe.setInterval(5);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || !modal->focusWidget()) return;
    if (auto* search = qobject_cast<SearchWindow*>(modal)) {
      probe.stop();
      searchTitle = search->windowTitle();
      Type(search->QueryField(), WordTyped);
      QTest::keyClick(search->windowHandle(), Qt::Key_Return);
    } else if (!asked) {
      asked = true;
      QTimer::singleShot(0, modal, [modal] {
        QTest::keyClick(modal->windowHandle(), Qt::Key_F, Qt::ControlModifier);
      });
    }
  });
  probe.start();
  QTimer safety;
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [] {
    while (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  safety.start(10000);
  request = chapter.Open(7, nullptr);
  EXPECT_EQ(searchTitle, QString::fromUtf16(u"بحث"));
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->chapter, 3);
  EXPECT_TRUE(request->place.has_value());
}

}  // namespace
}  // namespace nadrasil
