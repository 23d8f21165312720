// SPDX-License-Identifier: GPL-3.0-or-later
// The commentary box on its own, filled with the chapters' real commentaries.
#include "chapter_window/commentary_box.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <string_view>
#include <vector>

#include "chapter_window/commentary_font.h"
#include "content/colours.h"
#include "content/content_store.h"

namespace nadrasil {
namespace {

// The box as chapter windows show it: 553 x 185 pixels.
class CommentaryBoxTest : public ::testing::Test {
 protected:
  std::unique_ptr<CommentaryBox> Show(int chapter) {
    auto box = std::make_unique<CommentaryBox>(store_.CommentaryOf(chapter), QColor(96, 86, 60),
                                               QColor(235, 233, 228), nullptr);
    box->setGeometry(100, 100, 553, 185);
    box->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    return box;
  }

  // Whether the character at `position` is drawn inside the visible part of the box.
  static bool InView(CommentaryBox& box, int position) {
    QTextCursor cursor(box.document());
    cursor.setPosition(position);
    return box.viewport()->rect().contains(box.cursorRect(cursor).center());
  }

  // The first and last positions of the longest line.
  static std::pair<int, int> LongestLine(const QTextDocument& document) {
    QTextBlock longest = document.begin();
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
      if (b.length() > longest.length()) longest = b;
    return {longest.position(), longest.position() + longest.length() - 1};
  }

  // The number of lines the stored text holds: one more than its CR LF pairs.
  int StoredLines(int chapter) const {
    const std::u16string text = store_.CommentaryOf(chapter);
    int lines = 1;
    for (std::size_t at = text.find(u"\r\n"); at != std::u16string::npos;
         at = text.find(u"\r\n", at + 2))
      ++lines;
    return lines;
  }

  static int VisualLines(const QTextDocument& document) {
    int lines = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
      lines += b.layout()->lineCount();
    return lines;
  }

  static qreal TextPointSize(const CommentaryBox& box) {
    return box.document()->defaultFont().pointSizeF();
  }

  // Every line on screen is one stored line, starts at the right edge, and its end can be
  // scrolled to. Leaves the box scrolled back to the line beginnings.
  void ExpectLinesWhole(CommentaryBox& box, int storedLines) {
    EXPECT_EQ(VisualLines(*box.document()), storedLines);
    const qreal right_edge = box.document()->textWidth() - box.document()->documentMargin();
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
      // Empty lines have nothing to place; unlaid lines were counted as wrong above.
      if (block.length() <= 1 || block.layout()->lineCount() == 0) continue;
      const qreal start = block.layout()->lineAt(0).cursorToX(0) + block.layout()->position().x();
      EXPECT_NEAR(start, right_edge, 1.5) << "line " << block.blockNumber();
    }
    const auto [first, last] = LongestLine(*box.document());
    box.ensureCursorVisible();
    QScrollBar* bar = box.horizontalScrollBar();
    for (int value : {bar->minimum(), bar->maximum()}) {
      bar->setValue(value);
      QTextCursor end(box.document());
      end.setPosition(last);
      box.verticalScrollBar()->setValue(
          static_cast<int>(box.document()->documentLayout()->blockBoundingRect(end.block()).top()));
      if (InView(box, last)) break;
    }
    EXPECT_TRUE(InView(box, last)) << "the end of the longest line cannot be reached";
    for (int value : {bar->minimum(), bar->maximum()}) {
      bar->setValue(value);
      if (InView(box, first)) break;
    }
    EXPECT_TRUE(InView(box, first)) << "the beginning of the longest line cannot be reached";
  }

  static void Wheel(CommentaryBox& box, int angle, Qt::KeyboardModifiers modifiers) {
    const QPointF at = box.viewport()->rect().center();
    QWheelEvent event(at, box.viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box.viewport(), &event);
  }

  const ContentStore store_;
};

TEST_F(CommentaryBoxTest, UsesTheCommentaryFontThroughTheEmbeddedArabicFont) {
  auto box = Show(0);
  const QFont font = box->font();
  EXPECT_EQ(font.family(), CommentaryFamily);
  EXPECT_DOUBLE_EQ(font.pointSizeF(), 14.25);
  EXPECT_EQ(font.weight(), QFont::Normal);
  EXPECT_FALSE(font.italic() || font.underline() || font.strikeOut());
  const QFontInfo resolved(font);
  EXPECT_EQ(resolved.family(), EmbeddedArabicFamily);
  EXPECT_EQ(resolved.pixelSize(), 19) << "14.25 points at 96 dots per inch";
  EXPECT_TRUE(QFontMetrics(font).inFontUcs4(0x0640)) << "tatweel";
  EXPECT_TRUE(QFontMetrics(font).inFontUcs4(0x0651)) << "shadda";
}

TEST_F(CommentaryBoxTest, EveryLineIsFlushRightAndUnwrapped) {
  for (int chapter = 0; chapter < ChapterCount; ++chapter) {
    SCOPED_TRACE(chapter);
    auto box = Show(chapter);
    EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Each line of the text is exactly one laid-out line, and its text ends at the right edge
    // of the document.
    const qreal right_edge = box->document()->textWidth() - box->document()->documentMargin();
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
      ASSERT_EQ(block.layout()->lineCount(), 1) << "line " << block.blockNumber();
      if (block.length() <= 1) continue;  // the empty line after the last CR LF
      // Where the line's first character starts: its right-hand end.
      const qreal start = block.layout()->lineAt(0).cursorToX(0) + block.layout()->position().x();
      EXPECT_NEAR(start, right_edge, 1.5) << "line " << block.blockNumber();
    }
    EXPECT_EQ(box->document()->lastBlock().length(), 1) << "the last line is empty";
  }
}

TEST_F(CommentaryBoxTest, OpensAtTheFirstLineWithTheLineBeginningsInView) {
  for (int chapter = 0; chapter < ChapterCount; ++chapter) {
    SCOPED_TRACE(chapter);
    auto box = Show(chapter);
    EXPECT_EQ(box->verticalScrollBar()->value(), 0);
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
      // The first character of every line that is scrolled into view vertically is visible.
      QTextCursor cursor(block);
      const QRect at = box->cursorRect(cursor);
      if (at.bottom() < 0 || at.top() >= box->viewport()->height()) continue;
      EXPECT_TRUE(InView(*box, block.position())) << "line " << block.blockNumber();
    }
  }
}

TEST_F(CommentaryBoxTest, TheLongestLineCanBeScrolledToItsEnd) {
  // Chapter 1 holds lines wider than the box.
  auto box = Show(1);
  QScrollBar* bar = box->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), bar->minimum()) << "the widest line does not fit";
  const auto [first, last] = LongestLine(*box->document());
  ASSERT_TRUE(InView(*box, first));
  ASSERT_FALSE(InView(*box, last));
  // Scroll the whole way from the start of the lines to their ends.
  for (int value : {bar->minimum(), bar->maximum()}) {
    bar->setValue(value);
    if (InView(*box, last)) break;
  }
  EXPECT_TRUE(InView(*box, last));
  EXPECT_FALSE(InView(*box, first));
}

TEST_F(CommentaryBoxTest, IsReadOnlyButSelectsAndCopies) {
  auto box = Show(3);
  const QString text = box->toPlainText();
  box->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));

  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  QTest::keyClicks(box.get(), QStringLiteral("abc"));
  QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(box.get(), Qt::Key_Delete);
  QTest::keyClick(box.get(), Qt::Key_Backspace);
  QTest::keyClick(box.get(), Qt::Key_Return);
  QTest::keyClick(box.get(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box.get(), Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(box.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(box->toPlainText(), text);

  // Shift+End from the start selects to the end of the first line; Ctrl+C copies it.
  QTest::keyClick(box.get(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(box.get(), Qt::Key_End, Qt::ShiftModifier);
  QTest::keyClick(box.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), text.section('\n', 0, 0));
}

TEST_F(CommentaryBoxTest, KeysMoveTheCaretAndScroll) {
  auto box = Show(4);  // 22 lines
  box->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
  QTest::keyClick(box.get(), Qt::Key_PageDown);
  QTest::keyClick(box.get(), Qt::Key_PageDown);
  EXPECT_GT(box->verticalScrollBar()->value(), 0);
  EXPECT_GT(box->textCursor().blockNumber(), 0);
  QTest::keyClick(box.get(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(box->textCursor().position(), 0);
  EXPECT_TRUE(InView(*box, 0));
}

// A pop-up menu is a window and would take the program's left-to-right direction; the box's own
// menu (copy, select all), in Arabic with Qt's translations, opens right to left, leftwards from
// the pointer.
TEST_F(CommentaryBoxTest, ItsOwnMenuIsLaidOutRightToLeft) {
  auto box = Show(3);
  ASSERT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
  const QPoint at = box->viewport()->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->viewport()->mapToGlobal(at));
  QApplication::sendEvent(box->viewport(), &event);
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
  QWidget* menu = QApplication::activePopupWidget();
  const Qt::LayoutDirection direction = menu->layoutDirection();
  const QRect shownAt = menu->geometry();
  const auto entries = menu->actions().size();
  menu->close();
  EXPECT_EQ(direction, Qt::RightToLeft);
  EXPECT_GT(entries, 0);
  EXPECT_LE(shownAt.right(), box->viewport()->mapToGlobal(at).x()) << "opens leftwards";
}

TEST_F(CommentaryBoxTest, ThePointerIsTheArrow) {
  auto box = Show(2);
  EXPECT_EQ(box->viewport()->cursor().shape(), Qt::ArrowCursor);
  const QPoint inside = box->viewport()->rect().center();
  QTest::mouseMove(box->viewport(), inside);
  QTest::mousePress(box->viewport(), Qt::LeftButton, {}, inside);
  QTest::mouseMove(box->viewport(), inside + QPoint(-40, 0));
  QTest::mouseRelease(box->viewport(), Qt::LeftButton, {}, inside + QPoint(-40, 0));
  EXPECT_EQ(box->viewport()->cursor().shape(), Qt::ArrowCursor);
  EXPECT_TRUE(box->textCursor().hasSelection()) << "dragging selects";
}

TEST_F(CommentaryBoxTest, ZoomStepsThroughBoundedSizesAndKeepsEveryLineWhole) {
  // Chapter 1 has lines wider than the box even at the normal size.
  auto box = Show(1);
  const int stored = StoredLines(1);
  box->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
  ASSERT_DOUBLE_EQ(TextPointSize(*box), 14.25);

  // Up until the sizes run out; each step is larger, and the lines stay whole at every size.
  std::vector<qreal> sizes{TextPointSize(*box)};
  for (int press = 0; press < 20; ++press) {
    QTest::keyClick(box.get(), Qt::Key_Plus, Qt::ControlModifier);
    if (TextPointSize(*box) == sizes.back()) break;
    EXPECT_GT(TextPointSize(*box), sizes.back());
    sizes.push_back(TextPointSize(*box));
    SCOPED_TRACE(sizes.back());
    ExpectLinesWhole(*box, stored);
  }
  EXPECT_GE(sizes.size(), 4u) << "at least three steps up";
  EXPECT_GE(sizes.back(), 1.5 * 14.25);
  EXPECT_LE(sizes.back(), 3 * 14.25) << "so large that hardly a line fits";
  const int widestRange = box->horizontalScrollBar()->maximum();

  // Down past the normal size until the sizes run out.
  for (int press = 0; press < 40; ++press) {
    const qreal before = TextPointSize(*box);
    QTest::keyClick(box.get(), Qt::Key_Minus, Qt::ControlModifier);
    if (TextPointSize(*box) == before) break;
    EXPECT_LT(TextPointSize(*box), before);
    SCOPED_TRACE(TextPointSize(*box));
    ExpectLinesWhole(*box, stored);
  }
  EXPECT_LT(TextPointSize(*box), 14.25) << "at least one step down";
  EXPECT_GE(TextPointSize(*box), 0.5 * 14.25) << "too small to read";
  EXPECT_LT(box->horizontalScrollBar()->maximum(), widestRange)
      << "the scroll range follows the widest line";

  QTest::keyClick(box.get(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(TextPointSize(*box), 14.25);
  EXPECT_EQ(QFontInfo(box->document()->defaultFont()).pixelSize(), 19);
  ExpectLinesWhole(*box, stored);
}

struct ZoomKeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  int direction;  // +1 larger, -1 smaller, 0 unchanged
};

class CommentaryZoomKeyTest : public CommentaryBoxTest,
                              public ::testing::WithParamInterface<ZoomKeyCase> {};

TEST_P(CommentaryZoomKeyTest, ChangesTheSizeOnlyWithCtrl) {
  auto box = Show(2);
  box->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
  const QString text = box->toPlainText();
  QTest::keyClick(box.get(), GetParam().key, GetParam().modifiers);
  const qreal size = TextPointSize(*box);
  EXPECT_EQ((size > 14.25) - (size < 14.25), GetParam().direction) << size << " points";
  EXPECT_EQ(box->toPlainText(), text);
  EXPECT_EQ(VisualLines(*box->document()), StoredLines(2));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CommentaryZoomKeyTest,
    ::testing::Values(
        ZoomKeyCase{"CtrlPlus", Qt::Key_Plus, Qt::ControlModifier, 1},
        ZoomKeyCase{"CtrlShiftPlus", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 1},
        ZoomKeyCase{"CtrlEquals", Qt::Key_Equal, Qt::ControlModifier, 1},
        ZoomKeyCase{"CtrlKeypadPlus", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 1},
        ZoomKeyCase{"CtrlMinus", Qt::Key_Minus, Qt::ControlModifier, -1},
        ZoomKeyCase{"CtrlKeypadMinus", Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, -1},
        ZoomKeyCase{"PlusAlone", Qt::Key_Plus, Qt::NoModifier, 0},
        ZoomKeyCase{"MinusAlone", Qt::Key_Minus, Qt::NoModifier, 0},
        ZoomKeyCase{"AltPlus", Qt::Key_Plus, Qt::AltModifier, 0},
        ZoomKeyCase{"CtrlZeroAtNormal", Qt::Key_0, Qt::ControlModifier, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommentaryBoxTest, CtrlWheelZoomsByWholeNotchesAndThePlainWheelScrolls) {
  auto box = Show(4);  // 22 lines: it scrolls
  Wheel(*box, 120, Qt::ControlModifier);
  const qreal oneUp = TextPointSize(*box);
  EXPECT_GT(oneUp, 14.25);
  // Half a notch does nothing yet; the second half completes a step.
  Wheel(*box, 60, Qt::ControlModifier);
  EXPECT_EQ(TextPointSize(*box), oneUp);
  Wheel(*box, 60, Qt::ControlModifier);
  EXPECT_GT(TextPointSize(*box), oneUp);
  // Two notches back, and one more below the normal size.
  Wheel(*box, -360, Qt::ControlModifier);
  EXPECT_LT(TextPointSize(*box), 14.25);
  EXPECT_EQ(VisualLines(*box->document()), StoredLines(4));

  const qreal size = TextPointSize(*box);
  ASSERT_EQ(box->verticalScrollBar()->value(), 0);
  Wheel(*box, -120, Qt::NoModifier);
  EXPECT_GT(box->verticalScrollBar()->value(), 0) << "the plain wheel scrolls down";
  EXPECT_EQ(TextPointSize(*box), size);
}

TEST_F(CommentaryBoxTest, ZoomKeepsTheTopLineInViewAndTheLineBeginningsToTheRight) {
  auto box = Show(4);
  const QTextBlock tenth = box->document()->findBlockByNumber(10);
  box->verticalScrollBar()->setValue(
      static_cast<int>(box->document()->documentLayout()->blockBoundingRect(tenth).top()));
  auto topLine = [&] {
    return box->cursorForPosition(QPoint(box->viewport()->width() / 2, 1)).blockNumber();
  };
  ASSERT_EQ(topLine(), 10);
  for (Qt::Key key : {Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Minus, Qt::Key_Minus}) {
    QTest::keyClick(box.get(), key, Qt::ControlModifier);
    EXPECT_EQ(topLine(), 10);
    // The line beginnings stay in view: the right-hand end of each line shown.
    const QTextBlock line = box->document()->findBlockByNumber(10);
    EXPECT_TRUE(InView(*box, line.position()));
  }
}

}  // namespace
}  // namespace nadrasil
