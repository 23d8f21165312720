// SPDX-License-Identifier: GPL-3.0-or-later
// Hiding the verses and testing oneself in a real chapter window, with a fake output whose played
// position the test sets: the keys and menus that hide and reveal, a click on a hidden row, the
// commentary hidden, what a screen reader is told, and testing oneself, where the learner's turn
// comes before the verse is played and the verse comes to light once its recital is heard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <ostream>
#include <vector>

#include "chapter_window/chapter_dialog.h"
#include "chapter_window/recitation_control.h"
#include "chapter_window/verse_picture.h"
#include "content/recitation_clip.h"
#include "qt_support/conversions.h"
#include "qt_support/qt_images.h"
#include "tests/support/fake_audio_input.h"
#include "tests/support/fake_audio_output.h"
#include "tests/support/window_probes.h"

// Announcements print as text when they differ.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace nadrasil {

void PrintTo(VerseShown shown, std::ostream* out) {
  *out << (shown == VerseShown::Hidden ? "hidden" : shown == VerseShown::Whole ? "whole" : "half");
}

namespace {

using testing::Announcements;
using testing::Choose;
using testing::Entry;
using testing::FakeAudioOutput;
using testing::OpenMenu;
using Samples = std::vector<std::int16_t>;

constexpr int FiveRows = 2;
constexpr int TwoRows = 3;
// Chapter 16's last verse is among the shortest: its turn lasts 5.2 seconds.
constexpr int ShortLastVerse = 16;
constexpr int RowHeight = 32;
constexpr int PictureWidth = 554;
constexpr int MiddleRule = 277;

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

// A row of the picture, between its rules; its first half-line right of the middle rule.
QRect RowInside(int row) { return QRect(1, (row - 1) * RowHeight + 1, PictureWidth - 2, 31); }
QRect FirstHalf(int row) { return RowInside(row).adjusted(MiddleRule, 0, 0, 0); }

bool SameIn(const QImage& a, const QImage& b, QRect area) { return a.copy(area) == b.copy(area); }

class VerseHidingTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  void Open(int chapter) {
    chapter_ = chapter;
    window_ = std::make_unique<ChapterDialog>(BookPlace::At(chapter).value(), store_, output_,
                                              input_, frame_, nullptr);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    picture_ = window_->findChild<VersePicture*>("Image1");
    control_ = window_->findChild<RecitationControl*>("OLE1");
    ASSERT_NE(picture_, nullptr);
    ASSERT_NE(control_, nullptr);
    verses_ = store_.VersesOf(chapter);
    stored_ = ToQImage(store_.VerseImageOf(chapter)).convertToFormat(QImage::Format_RGB32);
    control_->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return control_->hasFocus(); }));
  }

  QImage Shown() const { return picture_->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  std::vector<VerseShown> Rows() const {
    std::vector<VerseShown> rows;
    for (const VerseLine& verse : verses_) rows.push_back(picture_->Shown(verse.row));
    return rows;
  }
  std::vector<VerseShown> AllRows(VerseShown shown) const {
    return std::vector<VerseShown>(verses_.size(), shown);
  }

  QString FirstHalfOf(int row) const {
    return QString::fromStdU16String(verses_.at(std::size_t(row - 1)).firstHalf);
  }
  QString SecondHalfOf(int row) const {
    return QString::fromStdU16String(verses_.at(std::size_t(row - 1)).secondHalf);
  }

  Samples VerseSamples(int row) {
    if (!recitation_) recitation_ = std::make_unique<PcmClip>(DecodeClip(store_.ClipOf(chapter_)));
    const VerseLine& verse = verses_.at(std::size_t(row - 1));
    const auto& all = recitation_->samples;
    return Samples(all.begin() + verse.firstSample, all.begin() + verse.lastSample + 1);
  }

  void ClickRow(int row) {
    QTest::mouseClick(picture_, Qt::LeftButton, {},
                      QPoint(PictureWidth / 3, (row - 1) * RowHeight + RowHeight / 2));
  }
  void Press(Qt::Key key) { QTest::keyClick(control_, key); }
  // A key of an Arabic keyboard, which gives the Arabic letter rather than the Latin one.
  void PressArabic(char16_t letter) {
    QKeyEvent press(QEvent::KeyPress, letter, Qt::NoModifier, QString(QChar(letter)));
    QApplication::sendEvent(control_, &press);
  }
  QMenu* SquareMenu() { return OpenMenu(control_, {4, 4}); }
  QMenu* RowMenu(int row) { return OpenMenu(picture_, {100, (row - 1) * RowHeight + 5}); }
  bool WaitForPlays(std::size_t count) {
    return QTest::qWaitFor([&] { return output_.Played().size() >= count; }, 20000) &&
           output_.Played().size() == count;
  }

  const ContentStore store_;
  FakeAudioOutput output_;
  testing::FakeAudioInput input_;
  QMargins frame_;
  std::unique_ptr<ChapterDialog> window_;
  int chapter_ = 0;
  VersePicture* picture_ = nullptr;
  RecitationControl* control_ = nullptr;
  std::vector<VerseLine> verses_;
  QImage stored_;
  std::unique_ptr<PcmClip> recitation_;
};

// H hides every verse; N reveals the next half-line and V the next verse, in reading order, each
// as stored; A reveals the rest, and the picture is the stored one again. An Arabic keyboard's
// letters on the same keys do the same. Nothing plays, and each step is told once.
TEST_F(VerseHidingTest, KeysHideTheVersesAndRevealThemInReadingOrder) {
  Open(FiveRows);
  Announcements announced;
  Press(Qt::Key_H);
  EXPECT_EQ(Rows(), AllRows(VerseShown::Hidden));
  QImage shown = Shown();
  for (int row = 1; row <= 5; ++row)
    EXPECT_FALSE(SameIn(shown, stored_, RowInside(row))) << "row " << row;
  for (int row = 1; row <= 5; ++row)
    EXPECT_FALSE(picture_->accessibleDescription().contains(FirstHalfOf(row))) << row;

  Press(Qt::Key_N);
  shown = Shown();
  EXPECT_TRUE(SameIn(shown, stored_, FirstHalf(1))) << "the first half-line as stored";
  EXPECT_FALSE(SameIn(shown, stored_, RowInside(1)));
  EXPECT_TRUE(picture_->accessibleDescription().contains(FirstHalfOf(1)));
  EXPECT_FALSE(picture_->accessibleDescription().contains(SecondHalfOf(1)));
  PressArabic(u'ى');  // N
  EXPECT_TRUE(SameIn(Shown(), stored_, RowInside(1)));
  Press(Qt::Key_V);
  EXPECT_EQ(Rows(),
            (std::vector<VerseShown>{VerseShown::Whole, VerseShown::Whole, VerseShown::Hidden,
                                     VerseShown::Hidden, VerseShown::Hidden}));
  PressArabic(u'ش');  // A
  EXPECT_EQ(Shown(), stored_) << "pixel for pixel";
  Press(Qt::Key_N);  // nothing hidden: nothing to tell

  EXPECT_EQ(
      announced.Said(),
      (QStringList{Text(u"أُخفيت الأبيات"), Text(u"ظهر الشطر الأول من البيت ١: ") + FirstHalfOf(1),
                   Text(u"ظهر الشطر الثاني من البيت ١: ") + SecondHalfOf(1),
                   Text(u"ظهر البيت ٢: ") + FirstHalfOf(2) + Text(u"، ") + SecondHalfOf(2),
                   Text(u"ظهرت الأبيات")}));
  QTest::qWait(50);
  EXPECT_TRUE(output_.Played().empty());
}

// A click on a hidden row reveals its verse instead of playing it; on a verse shown it plays.
TEST_F(VerseHidingTest, AClickOnAHiddenRowRevealsItAndPlaysNothing) {
  Open(TwoRows);
  Press(Qt::Key_H);
  Press(Qt::Key_N);  // a half-line shown is hidden still
  ClickRow(2);
  ClickRow(1);
  EXPECT_EQ(Shown(), stored_);
  QTest::qWait(100);
  EXPECT_TRUE(output_.Played().empty());
  ClickRow(2);
  ASSERT_TRUE(WaitForPlays(1));
  EXPECT_EQ(output_.Playing()->samples, VerseSamples(2));
}

// The square's menu and a row's hide and reveal as the keys do, each entry offered only when it
// would change something; a hidden verse's submenu is named by its number alone.
TEST_F(VerseHidingTest, TheMenusHideAndRevealAndNameNoHiddenVerse) {
  Open(TwoRows);
  QMenu* menu = SquareMenu();
  ASSERT_NE(menu, nullptr);
  for (const char16_t* reveal : {u"إظهار الشطر التالي", u"إظهار البيت التالي", u"إظهار الأبيات"})
    EXPECT_FALSE(Entry(*menu, Text(reveal))->isEnabled()) << Text(reveal).toStdString();
  Choose(menu, Text(u"إخفاء الأبيات"));
  EXPECT_EQ(Rows(), AllRows(VerseShown::Hidden));

  menu = SquareMenu();
  EXPECT_TRUE(Entry(*menu, Text(u"إظهار البيت التالي"))->isEnabled());
  const QList<QAction*> entries = menu->actions();
  EXPECT_EQ(entries[entries.size() - 2]->text(), Text(u"البيت ١ مخفي"));
  EXPECT_EQ(entries.back()->text(), Text(u"البيت ٢ مخفي"));
  Choose(menu, Text(u"إظهار الشطر التالي"));
  menu = SquareMenu();
  EXPECT_EQ(entries[entries.size() - 2]->text(), FirstHalfOf(1) + Text(u"، والشطر الثاني مخفي"));
  menu->close();

  menu = RowMenu(2);
  ASSERT_NE(menu, nullptr);
  Choose(menu, Text(u"إظهار هذا البيت"));
  EXPECT_EQ(Rows(), (std::vector<VerseShown>{VerseShown::FirstHalf, VerseShown::Whole}));
  menu = RowMenu(2);
  EXPECT_FALSE(Entry(*menu, Text(u"إظهار هذا البيت"))->isEnabled()) << "shown already";
  Choose(menu, Text(u"إظهار الأبيات"));
  EXPECT_EQ(Shown(), stored_);
  menu = RowMenu(1);
  EXPECT_FALSE(Entry(*menu, Text(u"إظهار الأبيات"))->isEnabled());
  Choose(menu, Text(u"إخفاء الأبيات"));
  EXPECT_EQ(Rows(), AllRows(VerseShown::Hidden));
  QTest::qWait(50);
  EXPECT_TRUE(output_.Played().empty());
}

// The commentary quotes the verses: its text can be hidden, the box kept, and comes back where
// the learner left it, from the menu or with C.
TEST_F(VerseHidingTest, TheCommentaryIsHiddenInItsBoxAndComesBackWhereItWas) {
  Open(FiveRows);
  Announcements announced;
  CommentaryBox* box = window_->Commentary();
  const QString text = box->toPlainText();
  ASSERT_FALSE(text.isEmpty());
  box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum() / 2);
  const int scrolled = box->verticalScrollBar()->value();
  ASSERT_GT(scrolled, 0);

  Choose(SquareMenu(), Text(u"إخفاء الشرح"));
  EXPECT_TRUE(box->toPlainText().isEmpty());
  EXPECT_TRUE(box->isVisible());
  QMenu* menu = SquareMenu();
  EXPECT_EQ(Entry(*menu, Text(u"إخفاء الشرح")), nullptr);
  Choose(menu, Text(u"إظهار الشرح"));
  EXPECT_EQ(box->toPlainText(), text);
  EXPECT_EQ(box->verticalScrollBar()->value(), scrolled);

  Press(Qt::Key_C);
  EXPECT_TRUE(box->toPlainText().isEmpty());
  PressArabic(u'ؤ');  // C
  EXPECT_EQ(box->toPlainText(), text);
  EXPECT_EQ(announced.Said(), (QStringList{Text(u"أُخفي الشرح"), Text(u"ظهر الشرح"),
                                           Text(u"أُخفي الشرح"), Text(u"ظهر الشرح")}));
}

// Testing oneself from a verse hides it and those after it at once; the learner's turn comes
// first, with nothing played, as long as the verse; then the verse is played, and comes to light
// once its first sample is heard, not before. When the test ends the picture is as stored.
TEST_F(VerseHidingTest, TestingOneselfGivesTheTurnFirstThenRevealsTheVerseOnceHeard) {
  Open(ShortLastVerse);
  ASSERT_EQ(verses_.size(), 5u);
  Announcements announced;
  QElapsedTimer turnTime;
  turnTime.start();
  Choose(RowMenu(5), Text(u"اختبر نفسك من هذا البيت"));
  EXPECT_EQ(Rows(),
            (std::vector<VerseShown>{VerseShown::Whole, VerseShown::Whole, VerseShown::Whole,
                                     VerseShown::Whole, VerseShown::Hidden}));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return picture_->Mark() == VerseMark{5, VersePhase::LearnersTurn};
      },
      5000));
  QTest::qWait(300);
  EXPECT_TRUE(output_.Played().empty()) << "the learner's turn comes first";

  ASSERT_TRUE(WaitForPlays(1));
  const Samples verse = VerseSamples(5);
  EXPECT_GE(turnTime.elapsed(), std::int64_t(verse.size() / 8) - 20) << "as long as the verse";
  EXPECT_EQ(output_.Playing()->samples, verse);
  EXPECT_EQ(picture_->Shown(5), VerseShown::Hidden) << "asked of the output, not yet heard";
  output_.SetPlayedPosition(10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return picture_->Shown(5) == VerseShown::Whole; }, 1000));
  EXPECT_EQ(picture_->Mark(), (VerseMark{5, VersePhase::Recited}));
  output_.HearLastSample();
  EXPECT_EQ(Shown(), stored_);
  EXPECT_EQ(announced.Said(), (QStringList{Text(u"أُخفيت الأبيات من البيت ٥"),
                                           Text(u"دورك: البيت ٥"), Text(u"يُتلى البيت ٥")}));
}

// T tests the learner on the whole chapter; stopped, what was not heard stays hidden; closing
// the window forgets it all, and the next opening shows the stored picture and the commentary.
TEST_F(VerseHidingTest, WhatIsHiddenLastsWhileTheWindowIsOpen) {
  Open(TwoRows);
  PressArabic(u'ف');  // T
  EXPECT_EQ(Rows(), AllRows(VerseShown::Hidden));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return picture_->Mark() == VerseMark{1, VersePhase::LearnersTurn};
      },
      5000));
  control_->StopPlaying();
  EXPECT_EQ(Rows(), AllRows(VerseShown::Hidden));
  Press(Qt::Key_C);
  ASSERT_TRUE(window_->Commentary()->toPlainText().isEmpty());
  EXPECT_TRUE(output_.Played().empty());

  window_.reset();
  Open(TwoRows);
  EXPECT_EQ(Shown(), stored_);
  EXPECT_FALSE(window_->Commentary()->toPlainText().isEmpty());
}

}  // namespace
}  // namespace nadrasil
