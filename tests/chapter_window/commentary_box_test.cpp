// SPDX-License-Identifier: GPL-3.0-or-later
// The commentary box on its own, filled with the chapters' real commentaries.
#include "chapter_window/commentary_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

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

}  // namespace
}  // namespace nadrasil
