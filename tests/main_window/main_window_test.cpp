// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven as the user drives it: clicks and keys through its platform window.
#include "main_window/main_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "content/chapter_catalogue.h"
#include "main_window/hotspot.h"
#include "shared_windows/search_window.h"
#include "tests/support/fake_audio_input.h"
#include "tests/support/fake_audio_output.h"
#include "tests/support/modal_probe.h"
#include "tests/support/qt_image_readers.h"
#include "tests/support/test_files.h"

namespace nadrasil {
namespace {

using testing::FakeAudioOutput;
using testing::WithModalWindow;

// The hotspots in pixels, as they lie over the painted buttons at 15 twips per pixel.
struct PixelHotspot {
  const char* name;
  QRect pixels;
  int chapter;  // -1 for the exit word
};

const PixelHotspot PixelHotspots[] = {
    {"mnuViewOptions", {400, 16, 153, 33}, 0},     {"mnuViewOptions1", {400, 56, 153, 33}, 1},
    {"mnuViewOptions2", {400, 96, 153, 33}, 2},    {"mnuViewOptions3", {400, 136, 153, 41}, 3},
    {"mnuViewOptions4", {400, 184, 153, 33}, 4},   {"mnuViewOptions5", {400, 224, 153, 33}, 5},
    {"mnuViewOptions6", {400, 272, 153, 33}, 6},   {"mnuViewOptions7", {400, 312, 153, 33}, 7},
    {"mnuViewOptions8", {400, 352, 153, 33}, 8},   {"mnuViewOptions9", {400, 400, 153, 33}, 9},
    {"mnuViewOptions10", {16, 16, 153, 33}, 10},   {"mnuViewOptions11", {16, 56, 153, 33}, 11},
    {"mnuViewOptions12", {16, 96, 153, 33}, 12},   {"mnuViewOptions13", {16, 136, 153, 41}, 13},
    {"mnuViewOptions14", {16, 184, 153, 33}, 14},  {"mnuViewOptions15", {16, 224, 153, 41}, 15},
    {"mnuViewOptions16", {16, 272, 153, 33}, 16},  {"mnuViewOptions17", {16, 312, 153, 33}, 17},
    {"mnuViewOptions18", {16, 352, 153, 33}, 18},  {"mnuViewOptions19", {16, 400, 153, 33}, 19},
    {"mnuViewOptions20", {208, 320, 161, 41}, 20}, {"mnuViewOptions21", {208, 368, 161, 33}, 21},
    {"Label23", {272, 408, 33, 25}, -1},
};

QPoint FromTwips(int x, int y) { return QPoint(x / 15, y / 15); }

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.emplace(store_, output_, input_);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&*window_));
  }

  // Clicks the client point and tells which chapter window, if any, opened in answer.
  std::optional<QString> ClickOpens(QPoint client, Qt::MouseButton button = Qt::LeftButton) {
    std::optional<QString> opened;
    WithModalWindow([&] { QTest::mouseClick(window_->windowHandle(), button, {}, client); },
                    [&](QWidget* chapter) {
                      opened = chapter->objectName();
                      EXPECT_EQ(chapter->parentWidget(), &*window_) << "owned by the main window";
                    });
    return opened;
  }

  const ContentStore store_;
  FakeAudioOutput output_;
  testing::FakeAudioInput input_;
  std::optional<MainWindow> window_;
};

TEST_F(MainWindowTest, HasTheTitleIconPlaceAndFrameOfForm1) {
  EXPECT_EQ(window_->objectName(), "Form1");
  EXPECT_EQ(window_->windowTitle(), "Nadrasil");
  EXPECT_EQ(window_->geometry(), QRect(110, 68, 572, 447)) << "the client area";
  EXPECT_EQ(window_->layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(window_->cursor().shape(), Qt::ArrowCursor);
  EXPECT_NE(window_->minimumSize(), window_->maximumSize()) << "sizable";
  const Qt::WindowFlags flags = window_->windowHandle()->flags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(flags & (Qt::Tool & ~Qt::Window)) << "an ordinary window, with a taskbar button";
}

// The icon file as Qt's own ICO reader sees it is what the window must carry.
TEST_F(MainWindowTest, TheIconHoldsBothImagesWithTheirMasksAsTransparency) {
  const QIcon icon = window_->windowIcon();
  const std::vector<QImage> expected =
      testing::QtReadIco(store_.AssetBytes({AssetKind::WindowIcon}));
  ASSERT_EQ(expected.size(), 2u);
  ASSERT_EQ(icon.availableSizes(), (QList<QSize>{{32, 32}, {16, 16}}));
  for (const QImage& image : expected) {
    const int size = image.width();
    const QImage shown = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(size, size));
    int transparent = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QColor want = image.pixelColor(x, y);
        if (want.alpha() == 0) {
          EXPECT_EQ(shown.pixelColor(x, y).alpha(), 0) << size << ": " << x << "," << y;
          ++transparent;
        } else {
          EXPECT_EQ(shown.pixelColor(x, y), want) << size << ": " << x << "," << y;
        }
      }
    EXPECT_GT(transparent, 0) << size;
  }
}

TEST_F(MainWindowTest, ShowsTheMainArtUnscaledFromTheTopLeftCorner) {
  const QImage art = testing::QtReadJpeg(store_.AssetBytes({AssetKind::MainArt}));
  ASSERT_EQ(art.size(), QSize(573, 449));
  const QImage shown = window_->grab().toImage().convertToFormat(QImage::Format_RGB888);
  ASSERT_EQ(shown.size(), QSize(572, 447));
  // The hotspots draw nothing: the picture shows through them unchanged.
  EXPECT_EQ(shown, art.copy(0, 0, 572, 447));
}

TEST_F(MainWindowTest, EnlargingShowsTheButtonFaceAndMovesNothing) {
  const QImage art = testing::QtReadJpeg(store_.AssetBytes({AssetKind::MainArt}));
  window_->resize(700, 520);
  QTest::qWait(10);
  const QImage shown = window_->grab().toImage().convertToFormat(QImage::Format_RGB888);
  ASSERT_EQ(shown.size(), QSize(700, 520));
  EXPECT_EQ(shown.copy(0, 0, 573, 449), art) << "the whole picture, its frame's far edges too";
  const QColor face = window_->palette().color(QPalette::Button);
  for (QPoint p : {QPoint(573, 0), QPoint(699, 519), QPoint(0, 449), QPoint(650, 300)})
    EXPECT_EQ(shown.pixelColor(p), face) << p.x() << "," << p.y();
  for (const PixelHotspot& hotspot : PixelHotspots)
    EXPECT_EQ(window_->findChild<QWidget*>(hotspot.name)->geometry(), hotspot.pixels);
}

TEST_F(MainWindowTest, HotspotsAreNamedRegionsOverThePaintedButtonsFocusedByKeyboardOnly) {
  const auto hotspots = window_->findChildren<Hotspot*>();
  EXPECT_EQ(hotspots.size(), 23);
  for (const PixelHotspot& expected : PixelHotspots) {
    auto* hotspot = window_->findChild<Hotspot*>(expected.name);
    ASSERT_NE(hotspot, nullptr) << expected.name;
    EXPECT_EQ(hotspot->geometry(), expected.pixels) << expected.name;
    // A click never moves the focus; Tab does.
    EXPECT_EQ(hotspot->focusPolicy(), Qt::TabFocus) << expected.name;
    EXPECT_TRUE(hotspot->isVisible() && hotspot->isEnabled()) << expected.name;
    EXPECT_EQ(hotspot->cursor().shape(), Qt::ArrowCursor) << expected.name;
  }
}

TEST_F(MainWindowTest, EachChapterHotspotOpensItsChapterOwnedByTheMainWindow) {
  for (const PixelHotspot& hotspot : PixelHotspots) {
    if (hotspot.chapter < 0) continue;
    SCOPED_TRACE(hotspot.name);
    const QString expected = QString::fromLatin1(EntryAt(hotspot.chapter)->WindowName.data(),
                                                 EntryAt(hotspot.chapter)->WindowName.size());
    for (QPoint corner :
         {hotspot.pixels.topLeft(), hotspot.pixels.center(), hotspot.pixels.bottomRight()})
      EXPECT_EQ(ClickOpens(corner), expected);
  }
}

// A click at a client point in twips, and the chapter it opens (or -1 for none).
struct TwipsClick {
  int x;
  int y;
  int chapter;
};

TEST_F(MainWindowTest, HitTestIsHalfOpenAndClicksElsewhereDoNothing) {
  const TwipsClick clicks[] = {
      {8295, 300, -1},                    // just beyond chapter 0's right edge
      {8280, 300, 0},                     // the last pixel column inside it
      {6000, 735, -1},                    // chapter 0's bottom edge
      {6000, 720, 0},   {6500, 2600, 3},  // the lower part of a 615-twip hotspot
      {6500, 2100, 3},  {6500, 780, -1},  // the gap between chapters 0 and 1
      {4300, 1500, -1},                   // the title art
      {30, 30, -1},                       // the picture's frame
      {8500, 6600, -1},                   // the bottom-right corner of the client area
      {4200, 6600, -1},                   // below the exit word
  };
  for (const TwipsClick& click : clicks) {
    SCOPED_TRACE(std::to_string(click.x) + "," + std::to_string(click.y));
    const auto opened = ClickOpens(FromTwips(click.x, click.y));
    if (click.chapter < 0) {
      EXPECT_FALSE(opened.has_value());
    } else {
      EXPECT_EQ(opened, QString::fromLatin1(EntryAt(click.chapter)->WindowName.data(),
                                            EntryAt(click.chapter)->WindowName.size()));
    }
  }
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(MainWindowTest, OnlyTheLeftButtonClicks) {
  const QPoint chapter0 = PixelHotspots[0].pixels.center();
  EXPECT_FALSE(ClickOpens(chapter0, Qt::RightButton).has_value());
  EXPECT_FALSE(ClickOpens(chapter0, Qt::MiddleButton).has_value());
  // Pressing on one hotspot and releasing on another is no click.
  bool opened = WithModalWindow([&] {
    QTest::mousePress(window_->windowHandle(), Qt::LeftButton, {}, chapter0);
    QTest::mouseRelease(window_->windowHandle(), Qt::LeftButton, {},
                        PixelHotspots[1].pixels.center());
  });
  EXPECT_FALSE(opened);
}

// The keyboard, from the window's start: the hotspots in the table's order, which is the reading
// order of the painted buttons.
class MainWindowKeyboardTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->focusWidget() != nullptr; }));
  }

  QString Focused() const {
    return window_->focusWidget() ? window_->focusWidget()->objectName() : QString();
  }

  // Keys come to the active window. When a window over the main window closes, the window manager
  // makes the main window active again; the offscreen platform leaves no window active.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    if (!window_->isActiveWindow()) {
      window_->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&*window_));
    }
    QTest::keyClick(window_->windowHandle(), key, modifiers);
  }

  void FocusOn(int index) {
    Press(Qt::Key_Home);
    for (int i = 0; i < index; ++i) Press(Qt::Key_Tab);
    ASSERT_EQ(Focused(), PixelHotspots[index].name);
  }

  QImage Shown() { return window_->grab().toImage().convertToFormat(QImage::Format_RGB888); }
};

TEST_F(MainWindowKeyboardTest, TabAndShiftTabGoRoundTheNamesInReadingOrder) {
  EXPECT_EQ(Focused(), "mnuViewOptions") << "the first name has the focus from the start";
  for (int i = 1; i <= 23; ++i) {
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(), PixelHotspots[i % 23].name) << i;
  }
  for (int i = 22; i >= 0; --i) {
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), PixelHotspots[i].name) << i;
  }
}

// Arrows move as the buttons lie on the picture: chapters 0-9 on the right, 10-19 on the left,
// 20, 21 and the exit word in the middle; left goes on in Arabic reading order.
TEST_F(MainWindowKeyboardTest, ArrowsHomeAndEndMoveAsTheButtonsAreLaidOut) {
  struct Move {
    int from;
    Qt::Key key;
    int to;
  };
  const Move moves[] = {
      {0, Qt::Key_Down, 1},   {3, Qt::Key_Down, 4},   {1, Qt::Key_Up, 0},
      {0, Qt::Key_Up, 0},     {9, Qt::Key_Down, 9},   {19, Qt::Key_Down, 19},
      {0, Qt::Key_Left, 10},  {10, Qt::Key_Right, 0}, {10, Qt::Key_Left, 10},
      {0, Qt::Key_Right, 0},  {2, Qt::Key_Left, 12},  {7, Qt::Key_Left, 20},
      {20, Qt::Key_Left, 17}, {20, Qt::Key_Right, 7}, {20, Qt::Key_Down, 21},
      {21, Qt::Key_Down, 22}, {22, Qt::Key_Up, 21},   {20, Qt::Key_Up, 20},
      {22, Qt::Key_Left, 19}, {22, Qt::Key_Right, 9}, {5, Qt::Key_Home, 0},
      {5, Qt::Key_End, 22},
  };
  for (const Move& move : moves) {
    FocusOn(move.from);
    Press(move.key);
    EXPECT_EQ(Focused(), PixelHotspots[move.to].name)
        << PixelHotspots[move.from].name << " " << QTest::toString(move.key);
  }
}

TEST_F(MainWindowKeyboardTest, EnterAndSpaceOpenTheFocusedChapterAndTheFocusComesBack) {
  for (const auto& [index, key] : {std::pair{12, Qt::Key_Return}, std::pair{20, Qt::Key_Space}}) {
    FocusOn(index);
    std::optional<QString> opened;
    const Qt::Key pressed = key;  // a structured binding, which clang does not capture
    WithModalWindow([&] { Press(pressed); },
                    [&](QWidget* chapter) { opened = chapter->objectName(); });
    EXPECT_EQ(opened, QStringLiteral("frmOptions%1").arg(index));
    EXPECT_EQ(Focused(), PixelHotspots[index].name) << "back on the chapter's name";
  }
}

// The mark shows only once the keyboard has moved the focus, around the focused button alone,
// and a click hides it again.
TEST_F(MainWindowKeyboardTest, TheFocusMarkShowsOnlyAfterTheKeyboardMovedTheFocus) {
  const QImage art =
      testing::QtReadJpeg(store_.AssetBytes({AssetKind::MainArt})).copy(0, 0, 572, 447);
  EXPECT_EQ(Shown(), art) << "the focus on the first name, unmarked";
  Press(Qt::Key_Tab);
  const QImage marked = Shown();
  const QRect chapter1 = PixelHotspots[1].pixels;
  int changed = 0;
  for (int y = 0; y < art.height(); ++y)
    for (int x = 0; x < art.width(); ++x) {
      if (marked.pixel(x, y) == art.pixel(x, y)) continue;
      ++changed;
      EXPECT_TRUE(chapter1.contains(x, y)) << x << "," << y;
    }
  EXPECT_GT(changed, 2 * (chapter1.width() + chapter1.height())) << "a mark around the button";
  ASSERT_TRUE(ClickOpens(PixelHotspots[4].pixels.center()));
  EXPECT_EQ(Shown(), art) << "a click hides the mark";
}

// A screen reader's press on a name opens its chapter, as Enter does.
TEST_F(MainWindowKeyboardTest, AssistiveTechnologyPressOpensTheChapter) {
  QAccessibleInterface* name =
      QAccessible::queryAccessibleInterface(window_->findChild<Hotspot*>("mnuViewOptions7"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->role(), QAccessible::Button);
  EXPECT_TRUE(name->state().focusable);
  ASSERT_NE(name->actionInterface(), nullptr);
  std::optional<QString> opened;
  WithModalWindow(
      [&] {
        name->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTest::qWait(50);
      },
      [&](QWidget* chapter) { opened = chapter->objectName(); });
  EXPECT_EQ(opened, "frmOptions7");
  EXPECT_EQ(Focused(), "mnuViewOptions7");
}

// F1 shows the guide, the text of docs/guide.ar.txt, over whichever window has the keyboard.
TEST_F(MainWindowKeyboardTest, F1ShowsTheGuideOverTheTableOfContentsAndOverAChapter) {
  const std::vector<std::uint8_t> file = testing::ReadFileBytes(
      std::filesystem::path(NADRASIL_ASSETS_DIR) / ".." / "docs" / "guide.ar.txt");
  const QString guide = QString::fromUtf8(reinterpret_cast<const char*>(file.data()),
                                          static_cast<qsizetype>(file.size()));
  ASSERT_TRUE(guide.contains(QString::fromUtf16(u"تكرار")) &&
              guide.contains(QString::fromUtf16(u"بطيء")));
  auto checkGuide = [&](QWidget* shown) {
    EXPECT_EQ(shown->windowTitle(), QString::fromUtf16(u"دليل البرنامج"));
    auto* text = shown->findChild<QTextEdit*>("guideText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText().trimmed(), guide.trimmed());
    EXPECT_EQ(shown->layoutDirection(), Qt::RightToLeft);
  };
  std::optional<QString> seen;
  WithModalWindow([&] { Press(Qt::Key_F1); },
                  [&](QWidget* shown) {
                    seen = shown->objectName();
                    checkGuide(shown);
                  });
  EXPECT_EQ(seen, "guide");

  // In a chapter window: the guide over it, and the chapter still open after it.
  FocusOn(4);
  QStringList order;
  QTimer probe;
  probe.setInterval(5);
  bool asked = false;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || (!order.isEmpty() && order.back() == modal->objectName()))
      return;
    order << modal->objectName();
    if (modal->objectName() == "guide") {
      checkGuide(modal);
      QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
    } else if (!asked) {
      asked = true;
      QTimer::singleShot(0, modal, [modal] { QTest::keyClick(modal->windowHandle(), Qt::Key_F1); });
    } else {
      modal->close();
    }
  });
  probe.start();
  Press(Qt::Key_Return);
  probe.stop();
  EXPECT_EQ(order, (QStringList{"frmOptions4", "guide", "frmOptions4"}));
}

TEST_F(MainWindowKeyboardTest, CtrlFOpensTheSearchWindowAndEnterOpensThePlaceFound) {
  QStringList order;
  QTimer probe;
  probe.setInterval(5);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // Keys come to it once it is the active window.
    if (!modal || !modal->isVisible() || !modal->isActiveWindow() ||
        (!order.isEmpty() && order.back() == modal->objectName()))
      return;
    order << modal->objectName();
    if (auto* search = qobject_cast<SearchWindow*>(modal)) {
      EXPECT_EQ(search->windowTitle(), QString::fromUtf16(u"بحث"));
      // Chapter 3 writes it "التـعريف".
      for (QChar c : QString::fromUtf16(u"التعريف")) {
        QTest::sendKeyEvent(QTest::Press, search->QueryField(), Qt::Key_unknown, QString(c), {});
        QTest::sendKeyEvent(QTest::Release, search->QueryField(), Qt::Key_unknown, QString(c), {});
      }
      QTest::keyClick(search->windowHandle(), Qt::Key_Return);
    } else {
      modal->close();
    }
  });
  probe.start();
  Press(Qt::Key_F, Qt::ControlModifier);
  probe.stop();
  EXPECT_EQ(order, (QStringList{"search", "frmOptions3"}));
  EXPECT_EQ(Focused(), "mnuViewOptions3");
}

// Opens the chapter focused in the table of contents and presses keys in each chapter window as it
// shows: the names of the windows that showed, in order.
class ChapterToChapterTest : public MainWindowKeyboardTest {
 protected:
  QStringList Visit(int first, const std::vector<QKeyCombination>& keys) {
    FocusOn(first);
    QStringList seen;
    QTimer probe;
    probe.setInterval(5);
    std::size_t next = 0;
    QPointer<QWidget> last;
    stayedOpen_ = false;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible() || modal == last || !modal->focusWidget()) return;
      last = modal;
      seen << modal->objectName();
      if (next < keys.size()) {
        const QKeyCombination key = keys[next++];
        QTest::keyClick(modal->windowHandle(), key.key(), key.keyboardModifiers());
        if (next == keys.size())
          stayedOpen_ =
              last == modal && modal->isVisible() && QApplication::activeModalWidget() == modal;
      }
      if (last && last->isVisible() && next >= keys.size()) last->close();
    });
    probe.start();
    Press(Qt::Key_Return);
    probe.stop();
    return seen;
  }

  // Whether the window the last key was pressed in was still open after it: the same object,
  // shown and modal.
  bool stayedOpen_ = false;
};

TEST_F(ChapterToChapterTest, NextAndPreviousOpenTheNeighbourAsTheTableOfContentsWould) {
  EXPECT_EQ(Visit(12, {Qt::ControlModifier | Qt::Key_PageDown, Qt::Key_Escape}),
            (QStringList{"frmOptions12", "frmOptions13"}));
  EXPECT_EQ(Focused(), "mnuViewOptions13") << "the focus on the name of the chapter last shown";
  EXPECT_EQ(
      Visit(5, {Qt::ControlModifier | Qt::Key_PageUp, Qt::AltModifier | Qt::Key_Left,
                Qt::AltModifier | Qt::Key_Left, Qt::AltModifier | Qt::Key_Right, Qt::Key_Escape}),
      (QStringList{"frmOptions5", "frmOptions4", "frmOptions5", "frmOptions6", "frmOptions5"}));
  EXPECT_EQ(Focused(), "mnuViewOptions5");
}

TEST_F(ChapterToChapterTest, NothingHappensAtTheLastAndTheFirstChapter) {
  for (auto [first, key] : {std::pair{21, Qt::ControlModifier | Qt::Key_PageDown},
                            std::pair{21, Qt::AltModifier | Qt::Key_Left},
                            std::pair{0, Qt::ControlModifier | Qt::Key_PageUp},
                            std::pair{0, Qt::AltModifier | Qt::Key_Right}}) {
    // The key is pressed, the same window is still open, and is then closed.
    EXPECT_EQ(Visit(first, {key}),
              (QStringList{QString::fromLatin1(EntryAt(first)->WindowName.data(),
                                               EntryAt(first)->WindowName.size())}));
    EXPECT_TRUE(stayedOpen_) << "neither closed nor closed and opened again";
    EXPECT_EQ(Focused(), PixelHotspots[first].name);
  }
}

// A chapter clicked again, after it was read, played, enlarged and scrolled and another chapter
// was opened, opens as at first: a new window, silent, at the normal text size and the top, the
// focus on the back button.
TEST_F(MainWindowTest, AChapterReopenedFromTheTableOfContentsOpensAsAtFirst) {
  constexpr int NormalTextPixels = 19;
  const QPoint four = PixelHotspots[4].pixels.center();
  QPointer<QWidget> first;
  const auto opened = [&](QWidget* chapter) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return chapter->focusWidget() != nullptr; }));
    EXPECT_EQ(chapter->focusWidget()->objectName(), "cmdCancel");
    auto* text = chapter->findChild<QTextEdit*>("Text2");
    EXPECT_EQ(QFontInfo(text->document()->defaultFont()).pixelSize(), NormalTextPixels);
    EXPECT_EQ(text->verticalScrollBar()->value(), 0);
    EXPECT_EQ(output_.Playing(), nullptr) << "nothing playing";
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(chapter->findChild<QWidget*>("OLE1"))
                     ->state()
                     .checked);
    return text;
  };
  WithModalWindow(
      [&] { QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, four); },
      [&](QWidget* chapter) {
        first = chapter;
        QTextEdit* text = opened(chapter);
        text->setFocus();
        QTest::keyClick(text, Qt::Key_Plus, Qt::ControlModifier);
        text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
        QWidget* control = chapter->findChild<QWidget*>("OLE1");
        // Keys reach the square only while its window is active and it has the focus.
        chapter->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(chapter));
        control->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return control->hasFocus(); }));
        QTest::keyClick(chapter->windowHandle(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return output_.Playing() != nullptr; }, 5000));
      });
  EXPECT_TRUE(first.isNull()) << "closing destroys the window";
  ASSERT_TRUE(ClickOpens(PixelHotspots[9].pixels.center()));
  const bool reopened =
      WithModalWindow([&] { QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, four); },
                      [&](QWidget* chapter) {
                        EXPECT_EQ(chapter->objectName(), "frmOptions4");
                        opened(chapter);
                      });
  EXPECT_TRUE(reopened);
}

// The table of contents is painted once: its picture is decoded again for every repaint, so the
// focus leaving for a chapter window and coming back must not make one.
TEST_F(MainWindowKeyboardTest, OpeningAndClosingChaptersLeavesTheTableOfContentsUnpainted) {
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      paints += event->type() == QEvent::Paint;
      return false;
    }
  } counter;
  window_->installEventFilter(&counter);
  for (int chapter : {2, 14, 2}) ASSERT_TRUE(ClickOpens(PixelHotspots[chapter].pixels.center()));
  QTest::qWait(50);
  window_->removeEventFilter(&counter);
  EXPECT_EQ(counter.paints, 0);
}

TEST_F(MainWindowTest, TakesNoInputWhileAChapterIsOpen) {
  int windows_seen = 0;
  WithModalWindow(
      [&] {
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                          PixelHotspots[2].pixels.center());
      },
      [&](QWidget* chapter) {
        ++windows_seen;
        // A click on another hotspot or the exit word, and keys: all ignored. (The
        // close box is tried on a real desktop, in the end-to-end test.)
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                          PixelHotspots[5].pixels.center());
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                          PixelHotspots[22].pixels.center());
        QTest::keyClick(window_->windowHandle(), Qt::Key_Escape);
        QAccessible::queryAccessibleInterface(window_->findChild<Hotspot*>("mnuViewOptions5"))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QTest::qWait(20);
        EXPECT_EQ(QApplication::activeModalWidget(), chapter);
        EXPECT_TRUE(chapter->isVisible());
        EXPECT_TRUE(window_->isVisible());
        EXPECT_EQ(window_->findChild<QWidget*>("frmOptions5"), nullptr);
      });
  EXPECT_EQ(windows_seen, 1);
  // Afterwards the main window reacts again.
  EXPECT_TRUE(ClickOpens(PixelHotspots[5].pixels.center()));
}

TEST_F(MainWindowTest, ShrinkingMakesHotspotsBeyondTheEdgeUnreachable) {
  window_->resize(300, 200);
  QTest::qWait(10);
  EXPECT_FALSE(ClickOpens(PixelHotspots[0].pixels.center()).has_value()) << "x 476 is outside";
  EXPECT_EQ(ClickOpens(PixelHotspots[10].pixels.center()), "frmOptions10");
}

TEST_F(MainWindowTest, MinimisingAndRestoringLeaveEverythingAsItWas) {
  window_->showMinimized();
  QTest::qWait(10);
  window_->showNormal();
  QTest::qWait(10);
  EXPECT_EQ(window_->geometry(), QRect(110, 68, 572, 447));
  EXPECT_EQ(ClickOpens(PixelHotspots[21].pixels.center()), "frmOptions21");
}

// Both ways out end the event loop of the program with status 0, asking nothing.
TEST_F(MainWindowTest, TheExitWordEndsTheProgramAtOnce) {
  bool asked = false;
  QTimer::singleShot(0, [&] {
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                      PixelHotspots[22].pixels.center());
    asked = QApplication::activeModalWidget() != nullptr;
  });
  QTimer safety;
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  safety.start(10000);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(asked);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(window_->findChildren<QDialog*>().isEmpty()) << "no chapter window made";
}

TEST_F(MainWindowTest, ClosingTheMainWindowEndsTheProgram) {
  QTimer::singleShot(0, [&] { window_->windowHandle()->close(); });
  QTimer safety;
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  safety.start(10000);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(window_->isVisible());
}

}  // namespace
}  // namespace nadrasil
