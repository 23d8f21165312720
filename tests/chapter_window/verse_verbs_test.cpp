// SPDX-License-Identifier: GPL-3.0-or-later
// The verse verbs in a real chapter window, with a fake output whose played position the test
// sets: what each verb plays, the marks the verse picture shows while it is heard, the picture
// at rest, the menus, and the keys.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <memory>
#include <ostream>
#include <vector>

#include "chapter_window/chapter_dialog.h"
#include "chapter_window/practice_dialog.h"
#include "chapter_window/recitation_control.h"
#include "chapter_window/verse_picture.h"
#include "content/chapter_catalogue.h"
#include "content/recitation_clip.h"
#include "qt_support/qt_images.h"
#include "tests/support/fake_audio_input.h"
#include "tests/support/fake_audio_output.h"
#include "tests/support/modal_probe.h"
#include "tests/support/verse_picture_pixels.h"
#include "tests/support/window_probes.h"

// Announcements print as text when they differ.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace nadrasil {
namespace {

using testing::Announcements;
using testing::Choose;
using testing::FakeAudioOutput;
using testing::OpenMenu;
using testing::Texts;
using Samples = std::vector<std::int16_t>;

constexpr int TwoRows = 3;  // chapter 3 has two verse rows
constexpr int RowHeight = 32;
constexpr int PictureWidth = 554;

const QString Stop = QString::fromUtf16(u"إيقاف");
const QString Talqeen = QString::fromUtf16(u"تلقين");
const QString PauseEntry = QString::fromUtf16(u"إيقاف مؤقت");
const QString Practise = QString::fromUtf16(u"تدريب…");
const QString PractiseFromHere = QString::fromUtf16(u"تدريب من هذا البيت…");
const QString HowToPlay =
    QString::fromUtf16(u"انقر مرتين أو اضغط مفتاح الإدخال للاستماع إلى التلاوة");

// How many pixels of picture row `row` (1 for the top) differ between two pictures.
int ChangedInRow(const QImage& a, const QImage& b, int row) {
  int changed = 0;
  for (int y = (row - 1) * RowHeight; y < row * RowHeight; ++y)
    for (int x = 0; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
  return changed;
}

class VerseVerbsTest : public ::testing::Test {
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
  }

  QImage Shown() const { return picture_->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  const PcmClip& Recitation() {
    if (!recitation_) recitation_ = std::make_unique<PcmClip>(DecodeClip(store_.ClipOf(chapter_)));
    return *recitation_;
  }
  Samples VerseSamples(int row) {
    const VerseLine& verse = verses_.at(std::size_t(row - 1));
    const auto& all = Recitation().samples;
    return Samples(all.begin() + verse.firstSample, all.begin() + verse.lastSample + 1);
  }

  void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(picture_, Qt::LeftButton, modifiers,
                      QPoint(PictureWidth / 3, (row - 1) * RowHeight + RowHeight / 2));
  }
  bool WaitForPlays(std::size_t count) {
    return QTest::qWaitFor([&] { return output_.Played().size() >= count; }, 5000) &&
           output_.Played().size() == count;
  }
  // Lets the listener hear `position` and waits until the picture shows what that marks.
  bool Hear(std::optional<std::size_t> position, std::optional<VerseMark> expected) {
    output_.SetPlayedPosition(position);
    return QTest::qWaitFor([&] { return picture_->Mark() == expected; }, 1000);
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

TEST_F(VerseVerbsTest, AClickOnARowPlaysThatVerseOnceAndMarksItsRowOnlyWhileItIsHeard) {
  Open(TwoRows);
  ASSERT_EQ(verses_.size(), 2u);
  EXPECT_EQ(Shown(), stored_) << "the picture at rest";

  ClickRow(2);
  ASSERT_TRUE(WaitForPlays(1));
  EXPECT_EQ(output_.Playing()->samples, VerseSamples(2));
  EXPECT_EQ(output_.PlayedHow().back(), Playback{});
  EXPECT_EQ(Shown(), stored_) << "nothing heard yet";

  ASSERT_TRUE(Hear(100, VerseMark{2, VersePhase::Recited}));
  // The mark lies on that verse's row alone and leaves its ink as it was.
  const QImage marked = Shown();
  EXPECT_EQ(ChangedInRow(marked, stored_, 1), 0);
  EXPECT_GT(ChangedInRow(marked, stored_, 2), 0);
  for (int y = 2 * RowHeight; y < stored_.height(); ++y)
    for (int x = 0; x < stored_.width(); ++x)
      ASSERT_EQ(marked.pixel(x, y), stored_.pixel(x, y)) << x << "," << y;
  int inkCovered = 0;
  for (int y = RowHeight; y < 2 * RowHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x)
      inkCovered += testing::IsInk(stored_, x, y) && marked.pixel(x, y) != stored_.pixel(x, y);
  EXPECT_EQ(inkCovered, 0);
  // The verse ended: at once the picture is the stored one again.
  output_.HearLastSample();
  EXPECT_EQ(picture_->Mark(), std::nullopt);
  EXPECT_EQ(Shown(), stored_);
}

TEST_F(VerseVerbsTest, ShiftClickPlaysTheVerseSlowlyAndTheMarkFollowsTheRecordingsSamples) {
  Open(TwoRows);
  ClickRow(1, Qt::ShiftModifier);
  ASSERT_TRUE(WaitForPlays(1));
  EXPECT_EQ(output_.Playing()->samples, VerseSamples(1));
  EXPECT_EQ(output_.PlayedHow().back(), (Playback{.speed = 0.75}));
  EXPECT_TRUE(Hear(5, VerseMark{1, VersePhase::Recited}));
}

TEST_F(VerseVerbsTest, FollowAlongMarksEachVerseInTurnAndKeepsItThroughThePauseAfterIt) {
  Open(TwoRows);
  OpenMenu(control_, {4, 4});
  Choose(qobject_cast<QMenu*>(QApplication::activePopupWidget()), QString::fromUtf16(u"متابعة"));
  ASSERT_TRUE(WaitForPlays(1));
  EXPECT_EQ(output_.Playing()->samples, Recitation().samples) << "the whole recording, as one";
  ASSERT_GT(verses_[0].firstSample, 0u);
  EXPECT_TRUE(Hear(0, std::nullopt)) << "before the first verse";
  EXPECT_TRUE(Hear(verses_[0].firstSample, VerseMark{1, VersePhase::Recited}));
  EXPECT_TRUE(Hear(verses_[0].lastSample + 1, VerseMark{1, VersePhase::Recited}))
      << "no row goes unmarked between two verses";
  EXPECT_TRUE(Hear(verses_[1].firstSample, VerseMark{2, VersePhase::Recited}));
  EXPECT_EQ(ChangedInRow(Shown(), stored_, 1), 0);
}

TEST_F(VerseVerbsTest, FromThisVerseFollowsAlongFromItToTheEnd) {
  Open(TwoRows);
  Choose(OpenMenu(picture_, {100, RowHeight + 5}), QString::fromUtf16(u"متابعة من هذا البيت"));
  ASSERT_TRUE(WaitForPlays(1));
  const auto& all = Recitation().samples;
  EXPECT_EQ(output_.Playing()->samples, Samples(all.begin() + verses_[1].firstSample, all.end()));
  EXPECT_TRUE(Hear(10, VerseMark{2, VersePhase::Recited}));
}

TEST_F(VerseVerbsTest, TalqeenMarksTheLearnersTurnInAnotherWayThanTheRecitation) {
  Open(TwoRows);
  OpenMenu(control_, {4, 4});
  Choose(qobject_cast<QMenu*>(QApplication::activePopupWidget()), Talqeen);
  ASSERT_TRUE(WaitForPlays(1));
  const Samples first = VerseSamples(1);
  EXPECT_EQ(output_.Playing()->samples, first) << "the verse alone; the turn is a silence";

  ASSERT_TRUE(Hear(first.size() - 1, VerseMark{1, VersePhase::Recited}));
  const QImage recited = Shown();
  output_.HearLastSample();
  EXPECT_EQ(picture_->Mark(), (VerseMark{1, VersePhase::LearnersTurn})) << "at once";
  const QImage turn = Shown();
  EXPECT_GT(ChangedInRow(turn, stored_, 1), 0);
  EXPECT_GT(ChangedInRow(turn, recited, 1), 0) << "the learner's turn looks like the recitation";
  EXPECT_EQ(ChangedInRow(turn, stored_, 2), 0);
  // The turn is as long as the verse: the next verse comes no sooner.
  QElapsedTimer turnTime;
  turnTime.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return output_.Played().size() == 2; }, 20000));
  EXPECT_GE(turnTime.elapsed(), std::int64_t(first.size() / 8) - 20);
  EXPECT_EQ(output_.Playing()->samples, VerseSamples(2));
}

TEST_F(VerseVerbsTest, StopAndWholeClipPlaysShowTheStoredPictureAtOnce) {
  Open(TwoRows);
  ClickRow(2);
  ASSERT_TRUE(WaitForPlays(1));
  ASSERT_TRUE(Hear(10, VerseMark{2, VersePhase::Recited}));
  OpenMenu(control_, {4, 4});
  Choose(qobject_cast<QMenu*>(QApplication::activePopupWidget()), Stop);
  EXPECT_EQ(Shown(), stored_) << "after Stop, before any poll";

  ClickRow(2);
  ASSERT_TRUE(WaitForPlays(2));
  ASSERT_TRUE(Hear(10, VerseMark{2, VersePhase::Recited}));
  control_->Activate();  // the double-click's play: nothing in the window changes
  ASSERT_TRUE(WaitForPlays(3));
  EXPECT_EQ(Shown(), stored_);
  output_.SetPlayedPosition(verses_[1].firstSample + 10);
  QTest::qWait(100);
  EXPECT_EQ(Shown(), stored_);
}

TEST_F(VerseVerbsTest, ClosingTheWindowStopsAVerseVerb) {
  Open(TwoRows);
  ClickRow(1);
  ASSERT_TRUE(WaitForPlays(1));
  window_.reset();
  EXPECT_EQ(output_.Requests().back(), FakeAudioOutput::Request::Stop);
}

TEST_F(VerseVerbsTest, MenusListTheVerbsInOrderRightToLeft) {
  Open(TwoRows);
  QMenu* rowMenu = OpenMenu(picture_, {100, RowHeight + 5});
  ASSERT_NE(rowMenu, nullptr);
  const QStringList verseVerbs{
      QString::fromUtf16(u"تشغيل البيت"),        QString::fromUtf16(u"تكرار البيت"),
      QString::fromUtf16(u"تلقين من هذا البيت"), QString::fromUtf16(u"تشغيل البيت ببطء"),
      QString::fromUtf16(u"تكرار البيت ببطء"),   QString::fromUtf16(u"تلقين ببطء من هذا البيت"),
  };
  const QStringList fromHere{QString::fromUtf16(u"متابعة من هذا البيت"),
                             QString::fromUtf16(u"اختبر نفسك من هذا البيت")};
  const QStringList rowHiding{QString::fromUtf16(u"إخفاء الأبيات"),
                              QString::fromUtf16(u"إظهار هذا البيت"),
                              QString::fromUtf16(u"إظهار الأبيات")};
  const QStringList rowEntries =
      verseVerbs + fromHere +
      QStringList{PractiseFromHere, QString::fromUtf16(u"تسميع من هذا البيت")} + rowHiding;
  EXPECT_EQ(Texts(*rowMenu), rowEntries);
  EXPECT_EQ(rowMenu->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(rowMenu->defaultAction(), rowMenu->actions().front());
  Choose(rowMenu, QString::fromUtf16(u"تكرار البيت"));
  ASSERT_TRUE(WaitForPlays(1));
  EXPECT_EQ(output_.Playing()->samples, VerseSamples(2));
  EXPECT_EQ(output_.PlayedHow().back(), Playback{.repeat = true});
  // Below the verse rows there is no verse and no menu.
  EXPECT_EQ(OpenMenu(picture_, {100, 2 * RowHeight + 5}), nullptr);

  QMenu* menu = OpenMenu(control_, {4, 4});
  ASSERT_NE(menu, nullptr);
  const QStringList entries = Texts(*menu);
  ASSERT_EQ(entries.size(), 19);
  EXPECT_EQ(entries.mid(4, 6),
            (QStringList{QString::fromUtf16(u"متابعة"), Talqeen, QString::fromUtf16(u"متابعة ببطء"),
                         QString::fromUtf16(u"تلقين ببطء"), PauseEntry, Practise}));
  EXPECT_EQ(
      entries.mid(10, 7),
      (QStringList{QString::fromUtf16(u"اختبر نفسك"), QString::fromUtf16(u"إخفاء الأبيات"),
                   QString::fromUtf16(u"إظهار الشطر التالي"),
                   QString::fromUtf16(u"إظهار البيت التالي"), QString::fromUtf16(u"إظهار الأبيات"),
                   QString::fromUtf16(u"إخفاء الشرح"), QString::fromUtf16(u"تسميع")}));
  // A submenu for each verse, named as a screen reader says it, with the verse verbs.
  for (int row = 1; row <= 2; ++row) {
    const QMenu* verse = menu->actions()[menu->actions().size() - 3 + row]->menu();
    ASSERT_NE(verse, nullptr) << "row " << row;
    EXPECT_EQ(Texts(*verse), verseVerbs + fromHere);
    EXPECT_EQ(verse->layoutDirection(), Qt::RightToLeft);
    EXPECT_FALSE(verse->title().isEmpty());
  }
}

TEST_F(VerseVerbsTest, TheKeysReachEveryVerbFromTheRecitationControl) {
  Open(TwoRows);
  control_->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return control_->hasFocus(); }));
  QTest::keyClick(control_, Qt::Key_2);
  ASSERT_TRUE(WaitForPlays(1));
  EXPECT_EQ(output_.Playing()->samples, VerseSamples(2));
  // The Arabic-Indic digit of an Arabic keyboard names the same verse.
  QKeyEvent arabicOne(QEvent::KeyPress, 0x0661, Qt::NoModifier, QString(QChar(0x0661)));
  QApplication::sendEvent(control_, &arabicOne);
  ASSERT_TRUE(WaitForPlays(2));
  EXPECT_EQ(output_.Playing()->samples, VerseSamples(1));
  QTest::keyClick(control_, Qt::Key_3);  // no third verse
  QTest::qWait(50);
  EXPECT_EQ(output_.Played().size(), 2u);

  QTest::keyClick(control_, Qt::Key_F10, Qt::ShiftModifier);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr) << "Shift+F10 opens the menu";
  menu->close();
  // The picture tells a screen reader each verse, by text or by number.
  const QString described = picture_->accessibleDescription();
  for (const VerseLine& verse : verses_)
    EXPECT_TRUE(verse.firstHalf.empty()
                    ? described.contains(QString::fromUtf16(u"البيت "))
                    : described.contains(QString::fromStdU16String(verse.firstHalf)))
        << described.toStdString();
}

// A screen reader is told each change once, by the verse's number: its text would be read out
// over the reciter reciting it. Nothing between verses, nothing again while a verse goes on being
// heard, and the control's description, which it reads with the control, stays how to play.
TEST_F(VerseVerbsTest, EachVerseChangeIsAnnouncedOnceByItsNumber) {
  Open(TwoRows);
  Announcements announced;
  OpenMenu(control_, {4, 4});
  Choose(qobject_cast<QMenu*>(QApplication::activePopupWidget()), Talqeen);
  ASSERT_TRUE(WaitForPlays(1));
  const std::size_t first = VerseSamples(1).size();
  // Heard at its start, its middle and its end, as the session reads the sample heard.
  for (const std::size_t at : {std::size_t{0}, first / 2, first - 1})
    ASSERT_TRUE(Hear(at, VerseMark{1, VersePhase::Recited})) << at;
  output_.HearLastSample();
  // Talqeen from the second verse, from its row's menu.
  Choose(OpenMenu(picture_, {100, RowHeight + 5}), QString::fromUtf16(u"تلقين من هذا البيت"));
  ASSERT_TRUE(WaitForPlays(2));
  ASSERT_TRUE(Hear(10, VerseMark{2, VersePhase::Recited}));
  output_.HearLastSample();
  EXPECT_EQ(
      announced.Said(),
      (QStringList{QString::fromUtf16(u"يُتلى البيت ١"), QString::fromUtf16(u"دورك: البيت ١"),
                   QString::fromUtf16(u"يُتلى البيت ٢"), QString::fromUtf16(u"دورك: البيت ٢")}));
  EXPECT_EQ(control_->accessibleDescription(), HowToPlay);

  // Following along: the pause between the verses says nothing.
  OpenMenu(control_, {4, 4});
  Choose(qobject_cast<QMenu*>(QApplication::activePopupWidget()), QString::fromUtf16(u"متابعة"));
  ASSERT_TRUE(WaitForPlays(3));
  ASSERT_TRUE(Hear(verses_[0].firstSample, VerseMark{1, VersePhase::Recited}));
  ASSERT_TRUE(Hear(verses_[0].lastSample + 1, VerseMark{1, VersePhase::Recited}));
  ASSERT_TRUE(Hear(verses_[1].firstSample, VerseMark{2, VersePhase::Recited}));
  EXPECT_EQ(announced.Said().mid(4), (QStringList{QString::fromUtf16(u"يُتلى البيت ١"),
                                                  QString::fromUtf16(u"يُتلى البيت ٢")}));

  // A verse asked for again is told again.
  QTest::keyClick(control_, Qt::Key_2);
  ASSERT_TRUE(WaitForPlays(4));
  ASSERT_TRUE(Hear(10, VerseMark{2, VersePhase::Recited}));
  EXPECT_EQ(announced.Said().mid(6), QStringList{QString::fromUtf16(u"يُتلى البيت ٢")});

  // A repeated verse is told once, not each time it comes round after the breath, through
  // which it stays marked.
  Choose(OpenMenu(picture_, {100, RowHeight + 5}), QString::fromUtf16(u"تكرار البيت"));
  ASSERT_TRUE(WaitForPlays(5));
  ASSERT_TRUE(Hear(10, VerseMark{2, VersePhase::Recited}));
  ASSERT_TRUE(Hear(std::nullopt, VerseMark{2, VersePhase::Recited}));
  ASSERT_TRUE(Hear(10, VerseMark{2, VersePhase::Recited}));
  EXPECT_EQ(announced.Said().mid(7), QStringList{QString::fromUtf16(u"يُتلى البيت ٢")});
}

// Space on the square: at rest the whole clip, as Enter; while a verb plays, a pause that holds
// the sample heard and a resume from it.
TEST_F(VerseVerbsTest, SpacePausesAndResumesFromTheSampleHeardAndAtRestPlaysTheWholeClip) {
  Open(TwoRows);
  control_->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return control_->hasFocus(); }));
  QTest::keyClick(control_, Qt::Key_Space);
  ASSERT_TRUE(WaitForPlays(1));
  EXPECT_EQ(output_.Playing()->samples, Recitation().samples);

  ClickRow(2);
  ASSERT_TRUE(WaitForPlays(2));
  ASSERT_TRUE(Hear(1000, VerseMark{2, VersePhase::Recited}));
  QTest::keyClick(control_, Qt::Key_Space);
  EXPECT_EQ(output_.Requests().back(), FakeAudioOutput::Request::Stop);
  EXPECT_FALSE(control_->IsPlaying());
  EXPECT_EQ(picture_->Mark(), (VerseMark{2, VersePhase::Recited})) << "the verse stays marked";
  QTest::qWait(100);
  EXPECT_EQ(output_.Played().size(), 2u);

  QTest::keyClick(control_, Qt::Key_Space);
  ASSERT_TRUE(WaitForPlays(3));
  const Samples verse = VerseSamples(2);
  EXPECT_EQ(output_.Playing()->samples, Samples(verse.begin() + 1000, verse.end()));
  EXPECT_TRUE(control_->IsPlaying());

  // The menu's entry does the same, and says which it will do.
  QMenu* menu = OpenMenu(control_, {4, 4});
  ASSERT_NE(menu, nullptr);
  Choose(menu, PauseEntry);
  EXPECT_EQ(output_.Requests().back(), FakeAudioOutput::Request::Stop);
  menu = OpenMenu(control_, {4, 4});
  Choose(menu, QString::fromUtf16(u"استئناف"));
  ASSERT_TRUE(WaitForPlays(4));
  EXPECT_EQ(output_.Playing()->samples, Samples(verse.begin() + 1000, verse.end()))
      << "nothing heard of the resumed clip before the second pause";
}

// Ctrl+T asks what to practise, offering the last choice again; the passage's hearing count is
// shown beside the verses while it plays and said with each verse.
TEST_F(VerseVerbsTest, APassageChosenInThePracticeDialogPlaysWithItsHearingCount) {
  Open(TwoRows);
  Announcements announced;
  std::optional<PracticeChoice> kept;
  window_->KeepPracticeChoiceIn(kept);
  const auto choose = [&](int timesEach) {
    return testing::WithModalWindow(
        [&] { QTest::keyClick(window_.get(), Qt::Key_T, Qt::ControlModifier); },
        [&](QWidget* modal) {
          auto* dialog = qobject_cast<PracticeDialog*>(modal);
          ASSERT_NE(dialog, nullptr);
          if (timesEach == 0) {
            EXPECT_EQ(dialog->Choice().timesEach, 3) << "the last choice offered again";
            dialog->reject();
            return;
          }
          EXPECT_EQ(dialog->Choice().lastVerse, 1u) << "the whole chapter at first";
          dialog->FirstVerseField()->setCurrentIndex(1);
          dialog->TimesEachField()->setValue(timesEach);
          dialog->StartButton()->click();
        });
  };
  ASSERT_TRUE(choose(3));
  ASSERT_TRUE(WaitForPlays(1));
  EXPECT_EQ(output_.Playing()->samples, VerseSamples(2));
  auto* count = window_->findChild<QLabel*>("hearingCount");
  ASSERT_NE(count, nullptr);
  EXPECT_TRUE(count->isVisible());
  EXPECT_EQ(count->text(), QString::fromUtf16(u"١ من ٣"));
  ASSERT_TRUE(Hear(10, VerseMark{2, VersePhase::Recited}));
  output_.HearLastSample();
  ASSERT_TRUE(WaitForPlays(2));
  EXPECT_EQ(count->text(), QString::fromUtf16(u"٢ من ٣"));
  output_.SetPlayedPosition(10);  // the same verse again: its mark does not change
  ASSERT_TRUE(QTest::qWaitFor([&] { return announced.Said().size() == 2; }, 1000));
  EXPECT_EQ(announced.Said(), (QStringList{QString::fromUtf16(u"يُتلى البيت ٢، ١ من ٣"),
                                           QString::fromUtf16(u"يُتلى البيت ٢، ٢ من ٣")}));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->firstVerse, 1u);

  // Cancelled, the passage goes on; stopped, the count goes and the window is as at rest.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  ASSERT_TRUE(choose(0));
  EXPECT_TRUE(control_->IsPlaying());
  control_->StopPlaying();
  EXPECT_FALSE(count->isVisible());
  EXPECT_EQ(Shown(), stored_);
}

// The whole recitation is told as playing once the speaker plays it; a play the output fails
// before that is told as the note instead.
TEST_F(VerseVerbsTest, TheWholeRecitationIsAnnouncedOnceHeardAndAFailureAsTheNote) {
  Open(TwoRows);
  Announcements announced;
  control_->Activate();
  ASSERT_TRUE(WaitForPlays(1));
  QTest::qWait(150);
  EXPECT_TRUE(announced.Said().isEmpty()) << "announced before anything was heard";
  output_.SetPlayedPosition(100);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !announced.Said().isEmpty(); }, 1000));
  output_.SetPlayedPosition(5000);
  QTest::qWait(150);
  EXPECT_EQ(announced.Said(), QStringList{QString::fromUtf16(u"يُتلى الآن")});

  control_->Activate();
  ASSERT_TRUE(WaitForPlays(2));
  output_.FailPlayingClip();
  QTest::qWait(150);
  EXPECT_EQ(announced.Said().mid(1), QStringList{QString::fromUtf16(u"تعذّر تشغيل التلاوة")});
  EXPECT_EQ(control_->accessibleDescription().left(5), QString::fromUtf16(u"تعذّر"));
}

}  // namespace
}  // namespace nadrasil
