// SPDX-License-Identifier: GPL-3.0-or-later
// Reciting to the program in a real chapter window, with a fake microphone and output: the keys
// and menu entries that start it, the "listening" label shown only while the microphone is open,
// Esc and closing the window that close it, the summary, and the note when there is no
// microphone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <memory>
#include <ostream>
#include <vector>

#include "chapter_window/chapter_dialog.h"
#include "chapter_window/listening_views.h"
#include "chapter_window/recitation_control.h"
#include "chapter_window/verse_picture.h"
#include "tests/support/fake_audio_input.h"
#include "tests/support/fake_audio_output.h"
#include "tests/support/synthetic_learner.h"
#include "tests/support/window_probes.h"

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace nadrasil {
namespace {

using testing::Announcements;
using testing::Choose;
using testing::FakeAudioInput;
using testing::OpenMenu;

constexpr int FiveRows = 2;
constexpr int RowHeight = 32;

const QString Listening = QString::fromUtf16(u"يستمع البرنامج إليك");

class ListeningWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  void Open() {
    window_ = std::make_unique<ChapterDialog>(BookPlace::At(FiveRows).value(), store_, output_,
                                              input_, frame_, nullptr);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    control_ = window_->findChild<RecitationControl*>("OLE1");
    picture_ = window_->findChild<VersePicture*>("Image1");
    ASSERT_NE(control_, nullptr);
    control_->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return control_->hasFocus(); }));
  }

  // Opens the window and starts listening with R, waiting until the learner's voice is followed.
  void OpenAndListen() {
    Open();
    QTest::keyClick(control_, Qt::Key_R);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->Listening().Following(); }, 20000));
  }

  // Whether the window shows the label, and with what text.
  QString Shown(const char* name) const {
    const auto* label = window_->findChild<QLabel*>(name);
    return label && label->isVisible() ? label->text() : QString();
  }

  std::vector<VerseShown> Rows() const {
    std::vector<VerseShown> rows;
    for (int row = 1; row <= 5; ++row) rows.push_back(picture_->Shown(row));
    return rows;
  }

  const ContentStore store_;
  testing::FakeAudioOutput output_;
  FakeAudioInput input_;
  QMargins frame_;
  std::unique_ptr<ChapterDialog> window_;
  RecitationControl* control_ = nullptr;
  VersePicture* picture_ = nullptr;
};

TEST_F(ListeningWindowTest, TheLabelShowsOnlyWhileTheMicrophoneIsOpen) {
  Open();
  EXPECT_EQ(Shown("listeningIndicator"), QString());
  EXPECT_TRUE(input_.Requests().empty()) << "the microphone is not opened with the window";

  Announcements announced;
  QTest::keyClick(control_, Qt::Key_R);
  EXPECT_TRUE(input_.Capturing());
  EXPECT_EQ(Shown("listeningIndicator"), Listening);
  EXPECT_TRUE(announced.Said().contains(Listening));
  EXPECT_EQ(Rows(), std::vector<VerseShown>(5, VerseShown::Hidden));

  // Esc ends the listening, not the window; a summary takes its place.
  QTest::keyClick(control_, Qt::Key_Escape);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(input_.Capturing());
  EXPECT_EQ(Shown("listeningIndicator"), QString());
  const QString summary = Shown("listeningSummary");
  EXPECT_EQ(summary, QString::fromUtf16(u"التسميع: لم يُبلغ ١، ٢، ٣، ٤، ٥"))
      << summary.toStdString();
  EXPECT_TRUE(announced.Said().contains(summary));

  // The Arabic letter on the same key, then the window closing.
  QKeyEvent press(QEvent::KeyPress, u'ق', Qt::NoModifier, QString(QChar(u'ق')));
  QApplication::sendEvent(control_, &press);
  EXPECT_TRUE(input_.Capturing());
  EXPECT_EQ(Shown("listeningIndicator"), Listening);
  window_->close();
  EXPECT_FALSE(input_.Capturing());
}

TEST_F(ListeningWindowTest, MenusStartFromTheFirstVerseOrTheRowsOwn) {
  Open();
  Choose(OpenMenu(control_, {4, 4}), QString::fromUtf16(u"تسميع"));
  EXPECT_TRUE(input_.Capturing());
  EXPECT_EQ(Rows(), std::vector<VerseShown>(5, VerseShown::Hidden));
  control_->StopPlaying();  // the square's Stop ends it too
  EXPECT_FALSE(input_.Capturing());
  EXPECT_EQ(Shown("listeningIndicator"), QString());

  window_->Practice().Cover().RevealAll();
  Choose(OpenMenu(picture_, {100, 2 * RowHeight + 5}), QString::fromUtf16(u"تسميع من هذا البيت"));
  EXPECT_TRUE(input_.Capturing());
  EXPECT_EQ(Rows(), (std::vector{VerseShown::Whole, VerseShown::Whole, VerseShown::Hidden,
                                 VerseShown::Hidden, VerseShown::Hidden}));
}

// A synthetic learner (espeak-ng) reciting the chapter's first verse into the microphone: the band
// is on its row while it is recited, and the verse comes to light, its first half-line first.
TEST_F(ListeningWindowTest, TheBandAndThePictureFollowTheLearner) {
  const testing::LearnerRecording learner =
      testing::MakeLearner(FiveRows, {"m3", 95, 30}, testing::Slip::None, 30, 51);
  OpenAndListen();
  if (HasFatalFailure()) return;
  const auto& second = learner.halfLines.at(1);
  ASSERT_EQ(second.verse, 0);
  // To the middle of the second half-line: the first half is shown, the second not yet.
  input_.Hear(std::span(learner.pcm).first((second.first + second.last) / 2));
  EXPECT_EQ(picture_->Mark(), (VerseMark{1, VersePhase::Recited}));
  EXPECT_EQ(picture_->Shown(1), VerseShown::FirstHalf);
  // Past the verse's end and into the next one.
  input_.Hear(std::span(learner.pcm)
                  .subspan((second.first + second.last) / 2, learner.halfLines.at(2).first + 8000 -
                                                                 (second.first + second.last) / 2));
  EXPECT_EQ(picture_->Shown(1), VerseShown::Whole);
  EXPECT_EQ(picture_->Shown(2), VerseShown::Hidden);
  control_->StopPlaying();
  EXPECT_EQ(picture_->Mark(), std::nullopt) << "the band goes with the listening";
}

// A learner who stalls mid-chapter is given the reciter's next words, and a screen reader user
// hears that it is a prompt, not the recital of a verse they asked for.
TEST_F(ListeningWindowTest, APromptIsToldAsOne) {
  const testing::LearnerRecording learner =
      testing::MakeLearner(FiveRows, {"m3", 95, 30}, testing::Slip::Stall, 30, 52);
  OpenAndListen();
  if (HasFatalFailure()) return;
  Announcements announced;
  input_.Hear(std::span(learner.pcm).first(learner.slipFrom + 4 * 8000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !output_.Played().empty(); }, 5000));
  output_.SetPlayedPosition(10);
  ASSERT_EQ(learner.slipVerse, 1) << "the stall in the second verse";
  const QString prompted = QString::fromUtf16(u"تلقين البيت ٢");
  ASSERT_TRUE(QTest::qWaitFor([&] { return announced.Said().contains(prompted); }, 2000))
      << announced.Said().join(u'|').toStdString();
  EXPECT_FALSE(announced.Said().join(u'|').contains(QString::fromUtf16(u"يُتلى")));
}

TEST(ListeningSummaryText, GroupsTheVersesByOutcome) {
  const ContentStore store;
  const std::vector<VerseLine> verses = store.VersesOf(FiveRows);
  const VerseTally clean{VerseOutcome::Clean, 0}, unreached{};
  EXPECT_EQ(SummaryText({1, {clean, {VerseOutcome::Prompted, 2}, clean, unreached}}, verses),
            QString::fromUtf16(u"التسميع: سليم ٢، ٤؛ بتلقين ٣ (٢)؛ لم يُبلغ ٥"));
  EXPECT_EQ(SummaryText({0, std::vector<VerseTally>(5, clean)}, verses),
            QString::fromUtf16(u"التسميع: سليم ١، ٢، ٣، ٤، ٥"));
}

TEST_F(ListeningWindowTest, NoMicrophoneIsANoteAndTheLearnerTestsThemselves) {
  Open();
  Announcements announced;
  QTest::keyClick(control_, Qt::Key_R);
  input_.Fail();
  const QString note = QString::fromUtf16(u"لا ميكروفون: اختبر نفسك دون استماع");
  EXPECT_EQ(Shown("listeningNote"), note);
  EXPECT_EQ(Shown("listeningIndicator"), QString());
  EXPECT_TRUE(announced.Said().contains(note));
  // Testing oneself from the first verse: the learner's turn comes first.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const PracticeStep* step = window_->Practice().Session().CurrentStep();
        return step && std::holds_alternative<TurnStep>(*step);
      },
      20000));
  EXPECT_EQ(std::get<TurnStep>(*window_->Practice().Session().CurrentStep()).row, 1);
  EXPECT_EQ(Shown("listeningNote"), note) << "the note stays while the test it fell back to runs";
}

}  // namespace
}  // namespace nadrasil
