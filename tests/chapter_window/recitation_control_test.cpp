// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/recitation_control.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "content/content_store.h"
#include "qt_support/qt_images.h"
#include "tests/support/fake_audio_output.h"
#include "tests/support/qt_image_readers.h"

namespace nadrasil {
namespace {

using testing::FakeAudioOutput;
using Request = FakeAudioOutput::Request;

// The chapter whose verses and clip every test loads from the store.
constexpr int Chapter = 17;
const QString PlayVerb = QString::fromUtf16(u"تشغيل");
const QString StopVerb = QString::fromUtf16(u"إيقاف");
const QString RepeatVerb = QString::fromUtf16(u"تكرار");
const QString SlowVerb = QString::fromUtf16(u"تشغيل بطيء");
constexpr std::size_t PauseSamples = 4000;  // half a second at 8000 Hz
const QString CannotPlayNote = QString::fromUtf16(u"تعذّر تشغيل التلاوة");

// Copies four bytes in the machine's byte order; memcpy avoids a misaligned read.
std::uint32_t ReadU32(Bytes bytes, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The number of samples the clip's "fact" chunk announces.
std::size_t AnnouncedSampleCount(Bytes riff) { return ReadU32(riff, 56); }

// Stands in for the real decoder: as many samples as the clip announces, made from its bytes,
// and a count of how often it ran.
struct StandInDecoder {
  // Shared, so every copy of the decoder function counts into the one atomic the test reads, even
  // when the decoder runs on another thread.
  std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);

  // Each call yields as many samples as the fact chunk announces, built from the clip's bytes from
  // offset 68 onward, cycled and multiplied by 97. A clip must be longer than 68 bytes or the
  // modulo divides by zero.
  ChapterPractice::ClipDecoder Function() const {
    return [calls = calls](Bytes riff) {
      ++*calls;
      PcmClip clip;
      clip.samples.resize(AnnouncedSampleCount(riff));
      for (std::size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = static_cast<std::int16_t>(riff[68 + i % (riff.size() - 68)] * 97);
      return clip;
    };
  }
};

// What a chapter window gives the control: Esc closes it, the focus runs from the back button
// through the commentary box to the control, and closing destroys everything in it.
struct TestWindow {
  // Turns null when the dialog deletes itself on close, which the tests use to see that the window
  // is gone.
  QPointer<QDialog> dialog;
  QPushButton* back = nullptr;
  QTextEdit* commentary = nullptr;
  // Turns null when the control is destroyed along with its dialog.
  QPointer<RecitationControl> control;
};

class RecitationControlTest : public ::testing::Test {
 public:
  // Closes a menu left open, then deletes the window; deleting through a null QPointer does
  // nothing.
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    delete window_.dialog;
  }

  // Deletes any earlier window, so each Open gives a fresh window, practice and control. The clip
  // is fetched through a function, so the store is read only when a play asks for it. Focus starts
  // on the back button.
  TestWindow& Open(ChapterPractice::ClipDecoder decode) {
    delete window_.dialog;
    auto* dialog = new QDialog;
    // With this set, rejecting the dialog by Esc or by the back button also deletes it, and the
    // practice and control go with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(584, 432);
    window_.dialog = dialog;
    window_.back = new QPushButton("back", dialog);
    window_.back->setGeometry(248, 400, 89, 25);
    QObject::connect(window_.back, &QPushButton::clicked, dialog, &QDialog::reject);
    window_.commentary = new QTextEdit(dialog);
    window_.commentary->setGeometry(16, 200, 553, 185);
    window_.commentary->setReadOnly(true);
    // Lets Tab leave the commentary box instead of typing a tab character, so the tab order
    // reaches the control.
    window_.commentary->setTabChangesFocus(true);
    auto* practice = new ChapterPractice(
        store_.VersesOf(Chapter), [this] { return store_.ClipOf(Chapter); }, output_, dialog,
        std::move(decode));
    window_.control = new RecitationControl(
        *practice, QPixmap::fromImage(ToQImage(store_.SpeakerPictureImage())), dialog);
    window_.control->setGeometry(24, 408, 9, 9);
    QWidget::setTabOrder(window_.back, window_.commentary);
    QWidget::setTabOrder(window_.commentary, window_.control);
    dialog->show();
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    window_.back->setFocus();
    return window_;
  }

  TestWindow& Open() { return Open(decoder_.Function()); }

  // Mouse events are sent to the window's handle, so a widget's centre is given in window
  // coordinates.
  static QPoint CentreInWindow(QWidget* widget) {
    return widget->mapTo(widget->window(), widget->rect().center());
  }
  static void Click(QWidget* widget, Qt::MouseButton button) {
    QTest::mouseClick(widget->window()->windowHandle(), button, {}, CentreInWindow(widget));
  }
  static void DoubleClick(QWidget* widget, Qt::MouseButton button) {
    QTest::mouseDClick(widget->window()->windowHandle(), button, {}, CentreInWindow(widget));
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window_.dialog->windowHandle(), key, modifiers);
  }

  // Waits up to five seconds for count plays, then requires exactly that many, so an extra play
  // that has already arrived fails too.
  bool WaitForPlays(std::size_t count) {
    return QTest::qWaitFor([&] { return output_.Played().size() >= count; }, 5000) &&
           output_.Played().size() == count;
  }

  // Opens the control's menu with the right button and clicks the entry with the given text.
  void ChooseFromMenu(const QString& verb) {
    Click(window_.control, Qt::RightButton);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu opened";
    for (QAction* action : menu->actions()) {
      if (action->text() != verb) continue;
      // Clicks the entry at its centre, so the menu handles it as a user's choice.
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      return;
    }
    FAIL() << "no menu entry " << verb.toStdString();
  }

  // Found by object name. It is null until the control has made a note, and NoteShown counts that
  // as not shown.
  QLabel* Note() const { return window_.dialog->findChild<QLabel*>("recitationNote"); }
  bool NoteShown() const { return Note() && Note()->isVisible(); }

  ContentStore store_;
  FakeAudioOutput output_;
  StandInDecoder decoder_;
  TestWindow window_;
};

struct Gesture {
  std::string name;
  std::function<void(RecitationControlTest&, TestWindow&)> perform;
  // Whether exactly one play of the whole clip is expected; false means nothing may play or be
  // decoded.
  bool plays;
};

void PrintTo(const Gesture& gesture, std::ostream* out) { *out << gesture.name; }

class RecitationGestureTest : public RecitationControlTest,
                              public ::testing::WithParamInterface<Gesture> {};

// When a play is expected, it must be the whole decoded clip, and that same clip pointer must be
// the one playing. Otherwise, after 200 ms nothing has played and the decoder never ran, so
// decoding waits for an activation.
TEST_P(RecitationGestureTest, PlaysTheWholeClipOnlyWhenActivated) {
  TestWindow& window = Open();
  GetParam().perform(*this, window);
  if (GetParam().plays) {
    ASSERT_TRUE(WaitForPlays(1));
    const auto& clip = *output_.Played().front();
    EXPECT_EQ(clip.samples.size(), AnnouncedSampleCount(store_.ClipOf(Chapter)));
    EXPECT_EQ(output_.Playing(), output_.Played().front());
  } else {
    QTest::qWait(200);
    EXPECT_TRUE(output_.Played().empty());
    EXPECT_EQ(*decoder_.calls, 0) << "decoded a clip nobody asked to hear";
  }
}

// A double click with the primary button, Return after tabbing in, keypad Enter and the first menu
// entry all play. A single click only focuses. A middle-button double click and Return in the
// commentary box do nothing.
INSTANTIATE_TEST_SUITE_P(
    Gestures, RecitationGestureTest,
    ::testing::Values(Gesture{"DoubleClickWithPrimaryButton",
                              [](auto&, TestWindow& w) {
                                RecitationControlTest::DoubleClick(w.control, Qt::LeftButton);
                              },
                              true},
                      Gesture{"EnterAfterTabFromCommentary",
                              [](auto& t, TestWindow& w) {
                                w.commentary->setFocus();
                                t.Key(Qt::Key_Tab);
                                ASSERT_TRUE(w.control->hasFocus());
                                t.Key(Qt::Key_Return);
                              },
                              true},
                      Gesture{"KeypadEnterWithFocus",
                              [](auto& t, TestWindow& w) {
                                w.control->setFocus();
                                t.Key(Qt::Key_Enter, Qt::KeypadModifier);
                              },
                              true},
                      Gesture{"SingleClickOnlyFocuses",
                              [](auto&, TestWindow& w) {
                                RecitationControlTest::Click(w.control, Qt::LeftButton);
                                EXPECT_TRUE(w.control->hasFocus());
                              },
                              false},
                      Gesture{"DoubleClickWithMiddleButton",
                              [](auto&, TestWindow& w) {
                                RecitationControlTest::DoubleClick(w.control, Qt::MiddleButton);
                              },
                              false},
                      Gesture{"EnterWhileCommentaryHasFocus",
                              [](auto& t, TestWindow& w) {
                                w.commentary->setFocus();
                                t.Key(Qt::Key_Return);
                              },
                              false},
                      Gesture{"MenuFirstEntry",
                              [](auto& t, TestWindow&) { t.ChooseFromMenu(PlayVerb); }, true}),
    [](const auto& info) { return info.param.name; });

// The verse entries that follow these are the verse verbs' (verse_verbs_test).
TEST_F(RecitationControlTest, MenuOpensAtThePointerWithItsFourEntriesFirstPlayTheDefault) {
  TestWindow& window = Open();
  // Room to the pointer's left for the menu, whose verse submenus make it some 300 pixels wide.
  window.dialog->move(window.dialog->screen()->geometry().width() / 2, 0);
  Click(window.control, Qt::RightButton);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  const QPoint pointer = window.control->mapToGlobal(window.control->rect().center());
  // Widened by one pixel on every side so a menu whose corner sits beside the pointer still counts
  // as opening at it.
  EXPECT_TRUE(menu->geometry().adjusted(-1, -1, 1, 1).contains(pointer))
      << "menu at " << menu->geometry().x() << "," << menu->geometry().y();
  // Arabic entries: laid out right to left, opening leftwards from the pointer.
  EXPECT_EQ(menu->layoutDirection(), Qt::RightToLeft);
  // A right edge at or left of the pointer means the menu opened leftwards.
  EXPECT_LE(menu->geometry().right(), pointer.x());
  QStringList entries;
  for (QAction* action : menu->actions()) entries << action->text();
  EXPECT_EQ(entries.mid(0, 4), (QStringList{PlayVerb, StopVerb, RepeatVerb, SlowVerb}));
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_EQ(menu->defaultAction(), menu->actions()[0]);
}

// What each entry asks of the output, the clip still to be decoded when it is chosen.
struct MenuEntryCase {
  std::string name;
  QString verb;
  // The Playback the output must receive; an empty Playback means a plain play.
  Playback how;
};

class RecitationMenuEntryTest : public RecitationControlTest,
                                public ::testing::WithParamInterface<MenuEntryCase> {};

TEST_P(RecitationMenuEntryTest, PlaysTheClipTheWayTheEntrySays) {
  Open();
  ChooseFromMenu(GetParam().verb);
  ASSERT_TRUE(WaitForPlays(1));
  EXPECT_EQ(output_.PlayedHow().front(), GetParam().how);
  EXPECT_EQ(output_.Played().front()->samples.size(), AnnouncedSampleCount(store_.ClipOf(Chapter)));
}

// Play sends a default Playback, Repeat sets repeat, and Slow sets speed to 0.75.
INSTANTIATE_TEST_SUITE_P(Entries, RecitationMenuEntryTest,
                         ::testing::Values(MenuEntryCase{"Play", PlayVerb, {}},
                                           MenuEntryCase{"Repeat", RepeatVerb, {.repeat = true}},
                                           MenuEntryCase{"Slow", SlowVerb, {.speed = 0.75}}),
                         [](const auto& info) { return info.param.name; });

// Each pass lasts the clip plus 4000 silent samples, so three passes are 3 * (clip + 4000)
// samples. Each pass must start with the clip unchanged and end with exactly 4000 zeros.
TEST_F(RecitationControlTest, RepeatStartsTheClipAgainAfterEachEndFollowingAPause) {
  Open();
  ChooseFromMenu(RepeatVerb);
  ASSERT_TRUE(WaitForPlays(1));
  const std::vector<std::int16_t>& clip = output_.Playing()->samples;
  const std::vector<std::int16_t> heard = output_.Heard(3 * (clip.size() + PauseSamples));
  ASSERT_EQ(heard.size(), 3 * (clip.size() + PauseSamples)) << "the repetition ended";
  for (std::size_t pass = 0; pass < 3; ++pass) {
    const auto start =
        heard.begin() + static_cast<std::ptrdiff_t>(pass * (clip.size() + PauseSamples));
    EXPECT_TRUE(std::equal(clip.begin(), clip.end(), start)) << "hearing " << pass + 1;
    const auto pause = start + static_cast<std::ptrdiff_t>(clip.size());
    EXPECT_EQ(std::count(pause, pause + PauseSamples, 0), static_cast<std::ptrdiff_t>(PauseSamples))
        << "pause after hearing " << pass + 1;
  }
}

// Uses the real decoder. At speed 0.75 the clip lasts 1 / 0.75 = 4/3 of its samples. Asking for up
// to twice the clip measures what a single slow play produces, and 160 samples is the 20 ms the
// message names.
TEST_F(RecitationControlTest, SlowPlayLastsFourThirdsOfTheClip) {
  Open(&DecodeClip);
  ChooseFromMenu(SlowVerb);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !output_.Played().empty(); }, 10000));
  const std::size_t clip = output_.Playing()->samples.size();
  EXPECT_NEAR(double(output_.Heard(2 * clip).size()), clip * 4.0 / 3.0, 160) << "within 20 ms";
}

// A repetition ends with the stop entry, with the window, or with an activation, which then plays
// the clip once at its own speed.
struct RepeatEndingCase {
  std::string name;
  std::function<void(RecitationControlTest&, TestWindow&)> end;
  std::vector<Request> requests;
  // Whether the ending is followed by a plain play that keeps playing.
  bool playsOnce;
};

class RecitationRepeatEndingTest : public RecitationControlTest,
                                   public ::testing::WithParamInterface<RepeatEndingCase> {};

// The repeated play plus one ending gives two requests. The extra 100 ms catches a third request
// that should not come.
TEST_P(RecitationRepeatEndingTest, EndsTheRepetition) {
  TestWindow& window = Open();
  ChooseFromMenu(RepeatVerb);
  ASSERT_TRUE(WaitForPlays(1));
  GetParam().end(*this, window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return output_.Requests().size() >= 2; }, 5000));
  QTest::qWait(100);
  EXPECT_EQ(output_.Requests(), GetParam().requests);
  if (GetParam().playsOnce) {
    EXPECT_EQ(output_.PlayedHow().back(), Playback{});
    EXPECT_NE(output_.Playing(), nullptr);
  } else {
    EXPECT_EQ(output_.Playing(), nullptr);
  }
}

// The stop entry and Esc both send Stop and leave nothing playing. A double click or Return
// instead sends a new plain Play.
INSTANTIATE_TEST_SUITE_P(
    Endings, RecitationRepeatEndingTest,
    ::testing::Values(RepeatEndingCase{"StopEntry",
                                       [](auto& t, TestWindow&) { t.ChooseFromMenu(StopVerb); },
                                       {Request::Play, Request::Stop},
                                       false},
                      RepeatEndingCase{"DoubleClick",
                                       [](auto&, TestWindow& w) {
                                         RecitationControlTest::DoubleClick(w.control,
                                                                            Qt::LeftButton);
                                       },
                                       {Request::Play, Request::Play},
                                       true},
                      RepeatEndingCase{"Enter",
                                       [](auto& t, TestWindow& w) {
                                         w.control->setFocus();
                                         t.Key(Qt::Key_Return);
                                       },
                                       {Request::Play, Request::Play},
                                       true},
                      RepeatEndingCase{"ClosingTheWindow",
                                       [](auto& t, TestWindow&) { t.Key(Qt::Key_Escape); },
                                       {Request::Play, Request::Stop},
                                       false}),
    [](const auto& info) { return info.param.name; });

// Every activation goes back to a default Playback, whatever came before. One decoder call across
// all four plays shows the decoded clip is kept and reused. What is heard is exactly the clip's
// samples, neither slowed nor repeated.
TEST_F(RecitationControlTest, ActivationPlaysOnceAtItsOwnSpeedAfterASlowOrRepeatedPlay) {
  TestWindow& window = Open();
  ChooseFromMenu(SlowVerb);
  ASSERT_TRUE(WaitForPlays(1));
  DoubleClick(window.control, Qt::LeftButton);
  ASSERT_TRUE(WaitForPlays(2));
  ChooseFromMenu(RepeatVerb);
  ASSERT_TRUE(WaitForPlays(3));
  DoubleClick(window.control, Qt::LeftButton);
  ASSERT_TRUE(WaitForPlays(4));
  EXPECT_EQ(output_.PlayedHow(),
            (std::vector<Playback>{{.speed = 0.75}, {}, {.repeat = true}, {}}));
  EXPECT_EQ(*decoder_.calls, 1);
  // The same clip, heard as it is.
  EXPECT_EQ(output_.Heard(1000000), output_.Played().front()->samples);
}

// Return and a double click both restart the play: three Play requests with no Stop between them,
// the same clip pointer each time, and one decode.
TEST_F(RecitationControlTest, ActivatingWhilePlayingRestartsTheSameDecodedClip) {
  TestWindow& window = Open();
  DoubleClick(window.control, Qt::LeftButton);
  ASSERT_TRUE(WaitForPlays(1));
  window.control->setFocus();
  Key(Qt::Key_Return);
  ASSERT_TRUE(WaitForPlays(2));
  DoubleClick(window.control, Qt::LeftButton);
  ASSERT_TRUE(WaitForPlays(3));

  EXPECT_EQ(output_.Requests(), (std::vector{Request::Play, Request::Play, Request::Play}));
  EXPECT_EQ(output_.Played()[1], output_.Played()[0]);
  EXPECT_EQ(output_.Played()[2], output_.Played()[0]);
  EXPECT_EQ(*decoder_.calls, 1);
}

TEST_F(RecitationControlTest, MenuSecondEntryStopsThePlayingClip) {
  TestWindow& window = Open();
  DoubleClick(window.control, Qt::LeftButton);
  ASSERT_TRUE(WaitForPlays(1));
  ChooseFromMenu(StopVerb);
  EXPECT_EQ(output_.Requests(), (std::vector{Request::Play, Request::Stop}));
  EXPECT_EQ(output_.Playing(), nullptr);
}

// The decoder blocks until released, for up to five seconds. StopPlaying comes while the decode is
// pending. After release the decode still finishes, so the count reaches 1, but its result must
// not be played.
TEST_F(RecitationControlTest, StopBeforeDecodingEndsCancelsThePlay) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  TestWindow& window = Open([released, decode = decoder_.Function()](Bytes riff) {
    released.wait_for(std::chrono::seconds(5));
    return decode(riff);
  });
  DoubleClick(window.control, Qt::LeftButton);
  window.control->StopPlaying();
  release.set_value();
  ASSERT_TRUE(QTest::qWaitFor([&] { return *decoder_.calls == 1; }, 5000));
  QTest::qWait(100);
  EXPECT_TRUE(output_.Played().empty());
}

// Esc reaches the dialog even while the control has focus. It closes and deletes the dialog and
// control, and the output is asked to stop.
TEST_F(RecitationControlTest, EscWithFocusOnTheControlClosesTheWindowAndStopsTheClip) {
  TestWindow& window = Open();
  DoubleClick(window.control, Qt::LeftButton);
  ASSERT_TRUE(WaitForPlays(1));
  ASSERT_TRUE(window.control->hasFocus());

  Key(Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.dialog.isNull(); }, 5000));
  EXPECT_TRUE(window.control.isNull());
  EXPECT_EQ(output_.Requests(), (std::vector{Request::Play, Request::Stop}));
  EXPECT_EQ(output_.Playing(), nullptr);
}

// Return on the control plays without rejecting or closing the dialog.
TEST_F(RecitationControlTest, EnterOnTheControlPlaysAndKeepsTheWindowOpen) {
  TestWindow& window = Open();
  window.control->setFocus();
  Key(Qt::Key_Return);
  ASSERT_TRUE(WaitForPlays(1));
  EXPECT_TRUE(window.dialog && window.dialog->isVisible());
}

// From the back button, Tab visits the commentary, then the control, then wraps to back. Backtab
// returns to the control, so the control is one tab stop.
TEST_F(RecitationControlTest, TabReachesTheControlOnceAndMovesOn) {
  TestWindow& window = Open();
  std::vector<QWidget*> visited;
  for (int i = 0; i < 3; ++i) {
    Key(Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(visited, (std::vector<QWidget*>{window.commentary, window.control, window.back}));
  Key(Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), window.control);
}

// Closing through the back button stops the play. The second window's control must not start by
// itself, and it decodes afresh, giving two decoder calls and a different clip pointer.
TEST_F(RecitationControlTest, EachOpeningGivesAFreshControlThatDecodesAgain) {
  TestWindow& first = Open();
  DoubleClick(first.control, Qt::LeftButton);
  ASSERT_TRUE(WaitForPlays(1));
  first.back->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.dialog.isNull(); }, 5000));
  ASSERT_EQ(output_.Playing(), nullptr);

  TestWindow& second = Open();
  QTest::qWait(100);
  EXPECT_EQ(output_.Playing(), nullptr) << "a new control started playing by itself";
  DoubleClick(second.control, Qt::LeftButton);
  ASSERT_TRUE(WaitForPlays(2));
  EXPECT_EQ(*decoder_.calls, 2);
  EXPECT_NE(output_.Played()[1], output_.Played()[0]);
}

// A contents rect smaller than the rect shows there is a border. Each inside pixel must equal the
// picture pixel at the same offset from its top-left corner, so there is no scaling. The inside
// area must therefore fit within the 32 by 32 picture as Qt decodes it.
TEST_F(RecitationControlTest, FaceIsThePictureTopLeftCornerUnscaledInsideASunkenBorder) {
  TestWindow& window = Open();
  RecitationControl& control = *window.control;
  const QRect inside = control.contentsRect();
  ASSERT_TRUE(control.rect().contains(inside) && inside != control.rect()) << "no border";
  ASSERT_FALSE(inside.isEmpty());

  // The picture as Qt's own bitmap reader sees it.
  const QImage picture = testing::QtReadDib(store_.AssetBytes({AssetKind::SpeakerPicture}));
  ASSERT_EQ(picture.size(), QSize(32, 32));
  const QImage face = control.grab().toImage();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      EXPECT_EQ(face.pixelColor(x, y), picture.pixelColor(x - inside.left(), y - inside.top()))
          << "at " << x << "," << y;
}

// After a failure, the note appears to the right of the control, overlapping it vertically and
// clear of the back button, with no modal window. Any other top-level widget must be hidden or
// never put on screen. Tab from the control still reaches back, and a new play hides the note.
TEST_F(RecitationControlTest, LostSoundOutputShowsANoteBesideTheControlAndTheWindowStaysUsable) {
  TestWindow& window = Open();
  DoubleClick(window.control, Qt::LeftButton);
  ASSERT_TRUE(WaitForPlays(1));
  output_.FailPlayingClip();

  ASSERT_TRUE(NoteShown());
  EXPECT_EQ(Note()->text(), CannotPlayNote);
  const QRect note = Note()->geometry();
  const QRect control = window.control->geometry();
  EXPECT_GT(note.left(), control.right());
  EXPECT_TRUE(note.top() <= control.bottom() && note.bottom() >= control.top());
  EXPECT_FALSE(note.intersects(window.back->geometry()));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // What is announced is a window that never comes on the screen.
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_TRUE(widget == window.dialog || !widget->isVisible() ||
                widget->testAttribute(Qt::WA_DontShowOnScreen))
        << "another window opened";

  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window.back);

  // Trying again hides the note until the output fails again.
  DoubleClick(window.control, Qt::LeftButton);
  ASSERT_TRUE(WaitForPlays(2));
  EXPECT_FALSE(NoteShown());
}

// A screen reader presses the control as Enter does, hears whether it plays, and is told when it
// cannot play.
TEST_F(RecitationControlTest, AssistiveTechnologyPressesItHearsItsStateAndTheNote) {
  // The accessible press action plays as Enter does, and the checkable state is checked while
  // playing. After a failure the state is unchecked, the control's description starts with the
  // note text, and the note itself is an alert.
  TestWindow& window = Open();
  QAccessibleInterface* control = QAccessible::queryAccessibleInterface(window.control);
  ASSERT_NE(control, nullptr);
  ASSERT_NE(control->actionInterface(), nullptr);
  ASSERT_TRUE(control->actionInterface()->actionNames().contains(
      QAccessibleActionInterface::pressAction()));
  EXPECT_TRUE(control->state().checkable);
  EXPECT_FALSE(control->state().checked) << "stopped";

  control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(WaitForPlays(1));
  EXPECT_TRUE(control->state().checked) << "playing";
  ChooseFromMenu(QString::fromUtf16(u"إيقاف"));
  EXPECT_FALSE(control->state().checked) << "stopped again";

  control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(WaitForPlays(2));
  output_.FailPlayingClip();
  EXPECT_FALSE(control->state().checked);
  EXPECT_TRUE(control->text(QAccessible::Description).startsWith(CannotPlayNote));
  ASSERT_TRUE(NoteShown());
  QAccessibleInterface* note = QAccessible::queryAccessibleInterface(Note());
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->role(), QAccessible::AlertMessage);
  EXPECT_EQ(note->text(QAccessible::Name), CannotPlayNote);
}

// The control plays from the play until the output reports the clip's last sample heard, however
// long after the clip's length that comes (a busy sound server, a slow start), or until a stop or
// a failure; a repeated clip until it is stopped. A screen reader is told the same.
struct PlayingCase {
  std::string name;
  // The control member that starts the play, called on the control in each round.
  void (RecitationControl::*play)();
  std::function<void(RecitationControlTest&, TestWindow&)> end;
};

void PrintTo(const PlayingCase& c, std::ostream* out) { *out << c.name; }

class RecitationPlayingTest : public RecitationControlTest,
                              public ::testing::WithParamInterface<PlayingCase> {};

// The clip's end comes only from the output reporting its last sample, not from a timer, so after
// 400 ms the control still plays. Two rounds show the state resets after each ending.
TEST_P(RecitationPlayingTest, LastsFromThePlayUntilItsEnd) {
  TestWindow& window = Open([](Bytes) {
    PcmClip clip;
    clip.samples.assign(800, 1000);  // a tenth of a second
    return clip;
  });
  QAccessibleInterface* control = QAccessible::queryAccessibleInterface(window.control);
  ASSERT_NE(control, nullptr);
  const auto told = [&] { return control->state().checked; };
  for (int round = 1; round <= 2; ++round) {
    (window.control->*GetParam().play)();
    ASSERT_TRUE(WaitForPlays(std::size_t(round)));
    EXPECT_TRUE(window.control->IsPlaying()) << "round " << round;
    QTest::qWait(400);  // four times the clip's length
    EXPECT_TRUE(window.control->IsPlaying()) << "round " << round << ": nothing said it ended";
    EXPECT_TRUE(told()) << "round " << round;
    GetParam().end(*this, window);
    EXPECT_FALSE(window.control->IsPlaying()) << "round " << round;
    EXPECT_FALSE(told()) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plays, RecitationPlayingTest,
    ::testing::Values(PlayingCase{"OnceHeardToTheEnd", &RecitationControl::Activate,
                                  [](auto& t, TestWindow&) { t.output_.HearLastSample(); }},
                      PlayingCase{"SlowlyHeardToTheEnd", &RecitationControl::PlaySlowly,
                                  [](auto& t, TestWindow&) { t.output_.HearLastSample(); }},
                      PlayingCase{"OnceStopped", &RecitationControl::Activate,
                                  [](auto&, TestWindow& w) { w.control->StopPlaying(); }},
                      PlayingCase{"RepeatedStopped", &RecitationControl::PlayRepeatedly,
                                  [](auto&, TestWindow& w) { w.control->StopPlaying(); }},
                      PlayingCase{"OnceFailed", &RecitationControl::Activate,
                                  [](auto& t, TestWindow&) { t.output_.FailPlayingClip(); }}),
    [](const auto& info) { return info.param.name; });

// A decoder that throws ContentError leads to the note and no play.
TEST_F(RecitationControlTest, UndecodableClipShowsTheNoteAndPlaysNothing) {
  TestWindow& window = Open([](Bytes) -> PcmClip { throw ContentError("broken clip"); });
  DoubleClick(window.control, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return NoteShown(); }, 5000));
  EXPECT_TRUE(output_.Played().empty());
}

// The release comes only after the double click returns. If decoding ran on the interface thread,
// the double click would block until the five-second wait gave up and set gaveUp.
TEST_F(RecitationControlTest, DecodingDoesNotHoldUpTheInterfaceThread) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto gaveUp = std::make_shared<std::atomic<bool>>(false);
  TestWindow& window = Open([released, gaveUp, decode = decoder_.Function()](Bytes riff) {
    // Decoding on the interface thread would wait here for a release that cannot come.
    if (released.wait_for(std::chrono::seconds(5)) != std::future_status::ready) *gaveUp = true;
    return decode(riff);
  });
  DoubleClick(window.control, Qt::LeftButton);
  release.set_value();
  ASSERT_TRUE(WaitForPlays(1));
  EXPECT_FALSE(*gaveUp);
}

// Uses the real DecodeClip on the store's clip. The wait also ends when the note appears, so a
// decoding failure is reported at once. The result must have the sample count from the fact chunk,
// at 8000 Hz with one channel.
TEST_F(RecitationControlTest, RealDecoderHandsTheOutputEverySampleOfTheClip) {
  TestWindow& window = Open(&DecodeClip);
  DoubleClick(window.control, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !output_.Played().empty() || NoteShown(); }, 10000));
  ASSERT_FALSE(NoteShown()) << "the clip could not be decoded";
  ASSERT_EQ(output_.Played().size(), 1u);
  EXPECT_EQ(output_.Played()[0]->samples.size(), AnnouncedSampleCount(store_.ClipOf(Chapter)));
  EXPECT_EQ(output_.Played()[0]->sampleRate, 8000);
  EXPECT_EQ(output_.Played()[0]->channels, 1);
}

}  // namespace
}  // namespace nadrasil
