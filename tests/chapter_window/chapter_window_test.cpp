// SPDX-License-Identifier: GPL-3.0-or-later
// The chapter window as the user meets it: opened with Open over an owner, inspected while its
// modal loop runs, closed by the ways the user has.
#include "chapter_window/chapter_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <map>
#include <memory>

#include "chapter_window/chapter_controls.h"
#include "chapter_window/commentary_box.h"
#include "chapter_window/recitation_control.h"
#include "content/chapter_catalogue.h"
#include "content/colours.h"
#include "qt_support/conversions.h"
#include "tests/support/fake_audio_input.h"
#include "tests/support/fake_audio_output.h"
#include "tests/support/modal_probe.h"
#include "tests/support/qt_image_readers.h"

namespace nadrasil {
namespace {

using testing::FakeAudioOutput;
using testing::WithModalWindow;

// Where each control lies, in pixels, with the name of its container ("" for the window).
struct Expected {
  const char* container;
  // Geometry relative to the parent, matching QWidget::geometry(), so a control inside a frame is
  // placed from the frame's corner: Image1 at 8, 16 in Frame1 lies at 16, 16 in the window, since
  // Frame1 is at 8, 0.
  QRect pixels;
};

// Frame1 covers rows 0 to 184 and Frame2 starts on row 184, so the two frames share one row.
// Shape2 and OLE1 have the same centre: 8 + 40 / 2 = 28 and 400 + 24 / 2 = 412 for the box, 24 + 4
// = 28 and 408 + 4 = 412 for the control, which the inks test checks.
const std::map<QString, Expected> StandardPixels{
    {"Frame1", {"", {8, 0, 569, 185}}},      {"Image1", {"Frame1", {8, 16, 554, 162}}},
    {"Frame2", {"", {8, 184, 569, 209}}},    {"Text2", {"Frame2", {8, 16, 553, 185}}},
    {"Shape2", {"", {8, 400, 41, 25}}},      {"OLE1", {"", {24, 408, 9, 9}}},
    {"cmdCancel", {"", {248, 400, 89, 25}}},
};

// A single frame holding the text above the picture, and no commentary frame. The tests below pick
// Text1 and Shape1 for chapter 0 alone, so they assume chapter 0 is the one chapter with this
// arrangement.
const std::map<QString, Expected> IntroductionPixels{
    {"Frame1", {"", {8, 0, 569, 393}}},
    {"Text1", {"Frame1", {8, 16, 553, 193}}},
    {"Image1", {"Frame1", {8, 216, 554, 162}}},
    {"Shape1", {"", {8, 400, 41, 25}}},
    {"OLE1", {"", {24, 408, 9, 9}}},
    {"cmdCancel", {"", {248, 400, 89, 25}}},
};

// One content store, one pair of fake audio devices and one owner serve every window a test opens.
// The owner stays hidden except in the test that needs it to take clicks.
class ChapterWindowTest : public ::testing::Test {
 protected:
  // Opens chapter n over the owner and runs `inspect` while it is open.
  bool OpenAndInspect(int chapter, const std::function<void(QWidget*)>& inspect) {
    // A new ChapterWindow for each call. It lives only until the modal loop ends, so nothing
    // carries over from one opening to the next.
    ChapterWindow window(store_, output_, input_);
    // Open runs the window's modal loop. WithModalWindow calls `inspect` with the open window from
    // inside that loop, and its bool, which the callers expect to be true, is passed back. value()
    // presumes the chapter number is one the book has.
    return WithModalWindow([&] { window.Open(BookPlace::At(chapter).value(), &owner_); }, inspect);
  }

  // Key clicks below are sent to a null widget, which QTest delivers to the application's focus
  // widget. So the test waits first for the window to be active with a focus widget, then for the
  // application to report one.
  static void WaitForFocus(QWidget* window) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->focusWidget() && window->isActiveWindow(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }));
  }

  const ContentStore store_;
  FakeAudioOutput output_;
  testing::FakeAudioInput input_;
  QWidget owner_;
};

// A black 16 x 16 icon on the owner. Both the widget's icon and the platform window's icon must
// stay empty, so the tool window inherits neither.
TEST_F(ChapterWindowTest, CarriesNoIconEvenWhenItsOwnerHasOne) {
  QPixmap picture(16, 16);
  picture.fill(Qt::black);
  owner_.setWindowIcon(QIcon(picture));
  const bool shown = OpenAndInspect(5, [&](QWidget* window) {
    EXPECT_TRUE(window->windowIcon().isNull());
    EXPECT_TRUE(window->windowHandle()->icon().isNull());
  });
  EXPECT_TRUE(shown);
}

// Opens every chapter in the catalogue in turn, each in a fresh window.
TEST_F(ChapterWindowTest, EachChapterOpensWithItsTitleSizeNameAndOwner) {
  for (const ChapterEntry& entry : Catalogue()) {
    SCOPED_TRACE(entry.Number);
    const bool shown = OpenAndInspect(entry.Number, [&](QWidget* window) {
      EXPECT_EQ(window->objectName().toStdString(), entry.WindowName);
      // Character for character, the trailing space of chapters 1 to 20 included.
      EXPECT_EQ(window->windowTitle(), ToQString(entry.Title));
      EXPECT_EQ(window->windowTitle().endsWith(' '), entry.Number >= 1 && entry.Number <= 20);
      // The catalogue gives the client size in twips, 15 to a pixel, and the integer division
      // truncates: 8760 gives 584 pixels, and so does 8774.
      EXPECT_EQ(window->size(), QSize(entry.ClientWidth / 15, entry.ClientHeight / 15));
      EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the user cannot resize it";
      EXPECT_EQ(window->parentWidget(), &owner_);
      EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
      EXPECT_EQ(window->palette().color(QPalette::Window), ToQColor(Paper));
      const Qt::WindowFlags flags = window->windowHandle()->flags();
      // WindowType_Mask strips the hint bits, so the type must be exactly Qt::Tool. The hints are
      // then checked one by one: the close button present, min/max buttons and the system menu
      // absent.
      EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
      EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
      EXPECT_FALSE(flags & (Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint));
    });
    EXPECT_TRUE(shown);
  }
}

TEST_F(ChapterWindowTest, ControlsLieWhereTheArrangementPutsThem) {
  for (const ChapterEntry& entry : Catalogue()) {
    SCOPED_TRACE(entry.Number);
    // The arrangement is chosen by the entry's Layout, not by its number.
    const auto& expected =
        entry.Layout == ChapterLayout::IntroductionLayout ? IntroductionPixels : StandardPixels;
    OpenAndInspect(entry.Number, [&](QWidget* window) {
      for (const auto& [name, where] : expected) {
        auto* control = window->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_EQ(control->geometry(), where.pixels) << name.toStdString();
        const QString container = where.container;
        // A container is named by its objectName; an empty one stands for the window itself.
        EXPECT_EQ(control->parentWidget()->objectName(),
                  container.isEmpty() ? window->objectName() : container)
            << name.toStdString();
      }
      // Nothing beyond the arrangement: no commentary frame in the introduction, and so on.
      for (const char* name : {"Frame1", "Frame2", "Text1", "Text2", "Shape1", "Shape2"})
        EXPECT_EQ(window->findChild<QWidget*>(name) != nullptr, expected.contains(name)) << name;
    });
  }
}

TEST_F(ChapterWindowTest, FramesButtonAndBoxCarryTheirCaptionsAndInks) {
  for (const ChapterEntry& entry : Catalogue()) {
    SCOPED_TRACE(entry.Number);
    OpenAndInspect(entry.Number, [&](QWidget* window) {
      auto* verses = window->findChild<CaptionedFrame*>("Frame1");
      ASSERT_NE(verses, nullptr);
      EXPECT_EQ(verses->Caption(), QString::fromUtf8("المتن"));
      EXPECT_EQ(verses->CaptionInk(), ToQColor(entry.CaptionInk));
      EXPECT_EQ(verses->palette().color(QPalette::Window), ToQColor(Paper));
      // Frame2 exists only in the standard arrangement, so its caption is checked only where the
      // frame was found.
      if (auto* commentary = window->findChild<CaptionedFrame*>("Frame2")) {
        EXPECT_EQ(commentary->Caption(), QString::fromUtf8("الشرح"));
        EXPECT_EQ(commentary->CaptionInk(), ToQColor(entry.CaptionInk));
      }

      auto* back = window->findChild<QAbstractButton*>("cmdCancel");
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->text(), QString::fromUtf8("رجوع"));
      EXPECT_EQ(back->palette().color(QPalette::Button), ToQColor(Face));
      // The button keeps left-to-right even though the window's text runs right to left.
      EXPECT_EQ(back->layoutDirection(), Qt::LeftToRight);

      auto* box = window->findChild<OutlinedBox*>(entry.Number == 0 ? "Shape1" : "Shape2");
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->Fill(), ToQColor(Face));
      EXPECT_EQ(box->Outline(), ToQColor(entry.TextInk));
      EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
      // The box's centre is the control's centre.
      auto* control = window->findChild<RecitationControl*>("OLE1");
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(box->geometry().center(), control->geometry().center());
      // children() lists the window's children with the lowest in the stacking order first. An
      // earlier index therefore means the box is painted under the control.
      EXPECT_LT(window->children().indexOf(box), window->children().indexOf(control))
          << "the box lies behind the control";

      auto* text = window->findChild<CommentaryBox*>(entry.Number == 0 ? "Text1" : "Text2");
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->palette().color(QPalette::Text), ToQColor(entry.TextInk));
      EXPECT_EQ(text->palette().color(QPalette::Base), ToQColor(Face));
    });
  }
}

// The colours as the window shows them, one chapter of each ink scheme.
TEST_F(ChapterWindowTest, PaintsPaperFaceAndTheTextInkOfTheRecitationBox) {
  // Literal colours rather than ToQColor, so these checks test the painted values themselves.
  // Chapters 0 and 4 use the deep ink and chapter 6 the soft one.
  const QColor paper(227, 225, 219), face(235, 233, 228);
  const QColor deep(96, 86, 60), soft(101, 90, 63);
  for (const auto& scheme : {std::pair{0, deep}, {4, deep}, {6, soft}}) {
    const int chapter = scheme.first;
    const QColor textInk = scheme.second;  // a copy: lambdas cannot capture a structured binding
    SCOPED_TRACE(chapter);
    OpenAndInspect(chapter, [&](QWidget* window) {
      const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
      // Frame1 spans x 8 to 576, so x 3 is bare window and x 573 is just inside the frame's right
      // border.
      EXPECT_EQ(shown.pixelColor(3, 200), paper) << "the window, left of the frames";
      EXPECT_EQ(shown.pixelColor(573, 100), paper) << "inside the verse frame";
      // The recitation box at 8, 400, 41 x 25: a one-pixel outline round a face.
      for (QPoint edge : {QPoint(8, 400), QPoint(48, 412), QPoint(20, 424)})
        EXPECT_EQ(shown.pixelColor(edge), textInk) << edge.x() << "," << edge.y();
      // The outline points are the top-left corner, the right edge (8 + 41 - 1 = 48) and the
      // bottom edge (400 + 25 - 1 = 424). The inside points sit two pixels in from the corners.
      for (QPoint inside : {QPoint(10, 402), QPoint(46, 422)})
        EXPECT_EQ(shown.pixelColor(inside), face) << inside.x() << "," << inside.y();
    });
  }
}

TEST_F(ChapterWindowTest, ShowsTheChaptersVersePictureAndCommentary) {
  for (const ChapterEntry& entry : Catalogue()) {
    SCOPED_TRACE(entry.Number);
    OpenAndInspect(entry.Number, [&](QWidget* window) {
      auto* image = window->findChild<QLabel*>("Image1");
      ASSERT_NE(image, nullptr);
      // Both images are converted to RGB888 and compared whole, so any scaling or recolouring of
      // the stored JPEG fails.
      const QImage shown = image->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
      EXPECT_EQ(shown,
                testing::QtReadJpeg(store_.AssetBytes({AssetKind::VerseImage, entry.Number})));
      EXPECT_EQ(image->focusPolicy(), Qt::NoFocus);

      auto* text = window->findChild<CommentaryBox*>(entry.Number == 0 ? "Text1" : "Text2");
      ASSERT_NE(text, nullptr);
      // Lines break only at the text's own CR LF pairs.
      QString expected = ToQString(store_.CommentaryOf(entry.Number));
      // toPlainText reports each CR LF line end as a single newline, so the expected text is
      // reduced the same way.
      expected.replace("\r\n", "\n");
      EXPECT_EQ(text->toPlainText(), expected);
    });
  }
}

// Chapter 5 uses the standard arrangement. Tab goes back button, text, control and round again;
// Shift+Backtab walks the same ring in reverse.
TEST_F(ChapterWindowTest, TheBackButtonHasTheFocusAndTabGoesRound) {
  OpenAndInspect(5, [&](QWidget* window) {
    WaitForFocus(window);
    auto* back = window->findChild<QWidget*>("cmdCancel");
    auto* text = window->findChild<QWidget*>("Text2");
    auto* control = window->findChild<QWidget*>("OLE1");
    EXPECT_EQ(QApplication::focusWidget(), back);
    for (QWidget* next : {text, control, back}) {
      QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), next);
    }
    for (QWidget* previous : {control, text, back}) {
      QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backtab, Qt::ShiftModifier);
      EXPECT_EQ(QApplication::focusWidget(), previous);
    }
  });
}

TEST_F(ChapterWindowTest, FramesImageAndBoxNeverTakeTheFocus) {
  OpenAndInspect(0, [&](QWidget* window) {
    WaitForFocus(window);
    // Seven presses cycle more than twice round the three controls that may take focus. Any frame,
    // image or box in the ring would show up among the names.
    for (int i = 0; i < 7; ++i) {
      QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
      const QString name = QApplication::focusWidget()->objectName();
      EXPECT_TRUE(name == "cmdCancel" || name == "Text1" || name == "OLE1") << name.toStdString();
    }
  });
}

// Which key, pressed with the focus on which control, closes the window.
struct KeyCase {
  const char* focus;
  Qt::Key key;
  // Whether the window must be hidden after the key, rather than still open with the focus where
  // it was.
  bool closes;
};

class ChapterWindowKeys : public ChapterWindowTest,
                          public ::testing::WithParamInterface<KeyCase> {};

// Chapter 7 opens, the focus is moved to the named control, and one key is pressed.
TEST_P(ChapterWindowKeys, CloseTheWindowOnlyWhereTheTableSays) {
  const KeyCase& key = GetParam();
  QPointer<QWidget> still_open;
  OpenAndInspect(7, [&](QWidget* window) {
    WaitForFocus(window);
    QWidget* target = window->findChild<QWidget*>(key.focus);
    ASSERT_NE(target, nullptr);
    target->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == target; }));
    QTest::keyClick(static_cast<QWidget*>(nullptr), key.key);
    // Gives the key's effects time to be handled before visibility and focus are read.
    QTest::qWait(50);
    EXPECT_EQ(!window->isVisible(), key.closes);
    // When the key does not close the window, the focus must not have moved.
    EXPECT_TRUE(key.closes || QApplication::focusWidget() == target) << "focus stays";
  });
}

// Escape closes from every control. Return, Enter and Space close only on the back button; on the
// text box and the recitation control they leave the window open.
INSTANTIATE_TEST_SUITE_P(
    KeysTable, ChapterWindowKeys,
    ::testing::Values(
        KeyCase{"cmdCancel", Qt::Key_Escape, true}, KeyCase{"Text2", Qt::Key_Escape, true},
        KeyCase{"OLE1", Qt::Key_Escape, true}, KeyCase{"cmdCancel", Qt::Key_Return, true},
        KeyCase{"cmdCancel", Qt::Key_Enter, true}, KeyCase{"cmdCancel", Qt::Key_Space, true},
        KeyCase{"Text2", Qt::Key_Return, false}, KeyCase{"Text2", Qt::Key_Enter, false},
        KeyCase{"Text2", Qt::Key_Space, false}, KeyCase{"OLE1", Qt::Key_Return, false}),
    [](const auto& info) {
      // QTest::toString hands over a new[] string.
      const std::unique_ptr<char[]> key(QTest::toString(info.param.key));
      // The row index keeps each test name distinct even if two rows had the same focus and key.
      return std::string(info.param.focus) + "_" + key.get() + std::to_string(info.index);
    });

// Closes once with the back button and once through the window system's close request. QPointer
// clears itself when its object is deleted, which shows the window and its controls were
// destroyed.
TEST_F(ChapterWindowTest, ClickingBackOrTheCloseBoxClosesAndDestroysTheControls) {
  for (bool close_box : {false, true}) {
    QPointer<QWidget> window_seen, text_seen, control_seen;
    ChapterWindow window(store_, output_, input_);
    WithModalWindow([&] { window.Open(BookPlace::At(12).value(), &owner_); },
                    [&](QWidget* open) {
                      window_seen = open;
                      text_seen = open->findChild<QWidget*>("Text2");
                      control_seen = open->findChild<QWidget*>("OLE1");
                      EXPECT_EQ(window.Window(), open);
                      if (close_box)
                        open->windowHandle()->close();
                      else
                        QTest::mouseClick(open->findChild<QWidget*>("cmdCancel"), Qt::LeftButton);
                      // Checked inside the loop: the window is hidden as soon as the close is
                      // handled, before Open returns.
                      EXPECT_FALSE(open->isVisible());
                    });
    // Open has returned: the window and every control in it are gone.
    EXPECT_EQ(window.Window(), nullptr);
    EXPECT_TRUE(window_seen.isNull());
    EXPECT_TRUE(text_seen.isNull());
    EXPECT_TRUE(control_seen.isNull());
  }
}

// The first opening scrolls the commentary to its end and zooms it one step. The second opening
// must start scrolled to the top, at the 19-pixel size, with the back button focused.
TEST_F(ChapterWindowTest, ReopeningShowsAFreshWindow) {
  ChapterWindow window(store_, output_, input_);
  QPointer<QWidget> first;
  WithModalWindow([&] { window.Open(BookPlace::At(4).value(), &owner_); },
                  [&](QWidget* open) {
                    first = open;
                    WaitForFocus(open);
                    auto* text = open->findChild<CommentaryBox*>("Text2");
                    text->setFocus();
                    text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
                    ASSERT_GT(text->verticalScrollBar()->value(), 0) << "chapter 4 scrolls";
                    // Ctrl+Plus is the commentary box's zoom-in key; the pixel size must then rise
                    // above 19.
                    QTest::keyClick(text, Qt::Key_Plus, Qt::ControlModifier);
                    ASSERT_GT(QFontInfo(text->document()->defaultFont()).pixelSize(), 19);
                  });
  EXPECT_TRUE(first.isNull());
  WithModalWindow([&] { window.Open(BookPlace::At(4).value(), &owner_); },
                  [&](QWidget* open) {
                    WaitForFocus(open);
                    auto* text = open->findChild<CommentaryBox*>("Text2");
                    EXPECT_EQ(text->verticalScrollBar()->value(), 0);
                    EXPECT_EQ(QFontInfo(text->document()->defaultFont()).pixelSize(), 19)
                        << "the zoom of the last opening is forgotten";
                    EXPECT_EQ(QApplication::focusWidget()->objectName(), "cmdCancel");
                  });
}

TEST_F(ChapterWindowTest, TheOwnerTakesNoInputWhileItIsOpen) {
  // A child button on the owner counts clicks. The owner is shown so that clicks and keys can
  // reach its window at all.
  auto* button = new QPushButton("owner", &owner_);
  button->setGeometry(10, 10, 100, 30);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  owner_.resize(300, 200);
  owner_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
  const QPoint on_button = button->geometry().center();

  OpenAndInspect(9, [&](QWidget* window) {
    WaitForFocus(window);
    // The button sits directly on the owner, so its geometry's centre is already in the owner
    // window's coordinates.
    QTest::mouseClick(owner_.windowHandle(), Qt::LeftButton, {}, on_button);
    QTest::keyClick(owner_.windowHandle(), Qt::Key_Space);
    QTest::qWait(20);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(window->isVisible());
  });
  // Afterwards the owner works again.
  ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
  QTest::mouseClick(owner_.windowHandle(), Qt::LeftButton, {}, on_button);
  EXPECT_EQ(clicks, 1);
  // Hidden again so later tests find the owner as they expect it.
  owner_.hide();
}

}  // namespace
}  // namespace nadrasil
