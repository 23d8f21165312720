// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/commentary_box.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

#include "chapter_window/commentary_font.h"

namespace nadrasil {
namespace {

// Slack beyond the widest line so that its last glyph is never clipped at the box's edge.
constexpr int LineSlack = 4;

// The natural width of the widest line, laid out without any wrapping.
int WidestLine(const QTextDocument& document) {
  qreal widest = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    for (int i = 0; layout && i < layout->lineCount(); ++i)
      widest = std::max(widest, layout->lineAt(i).naturalTextWidth());
  }
  return static_cast<int>(std::ceil(widest));
}

}  // namespace

CommentaryBox::CommentaryBox(const std::u16string& text, QColor ink, QColor face, QWidget* parent)
    : QTextEdit(parent) {
  setFont(CommentaryFont());
  setLayoutDirection(Qt::RightToLeft);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, face);
  colours.setColor(QPalette::Text, ink);
  setPalette(colours);

  setAcceptRichText(false);
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  QTextOption option = document()->defaultTextOption();
  option.setTextDirection(Qt::RightToLeft);
  option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
  option.setWrapMode(QTextOption::NoWrap);
  document()->setDefaultTextOption(option);

  // CR LF pairs become line breaks; the text's final CR LF leaves an empty last line.
  setPlainText(QString::fromStdU16String(text));
  setLineWrapMode(QTextEdit::NoWrap);
  document()->documentLayout()->documentSize();  // lays out every line
  widestLine_ = WidestLine(*document());

  // Not the I-beam: the box reads as a page, not as a field to type into. Set after the
  // interaction flags, which choose a pointer of their own.
  viewport()->setCursor(Qt::ArrowCursor);
  FitLineWidth();
}

void CommentaryBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QTextEdit::keyPressEvent(event);
}

void CommentaryBox::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  FitLineWidth();
}

void CommentaryBox::showEvent(QShowEvent* event) {
  QTextEdit::showEvent(event);
  ShowStart();
}

// The document is exactly as wide as its widest line, but never narrower than the view, so that
// every line starts at the right edge of the box and each line's end can be scrolled to.
void CommentaryBox::FitLineWidth() {
  const int margins = static_cast<int>(std::ceil(2 * document()->documentMargin()));
  const int width = std::max(widestLine_ + margins + LineSlack, viewport()->width());
  if (lineWrapMode() != QTextEdit::FixedPixelWidth || lineWrapColumnOrWidth() != width) {
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setLineWrapColumnOrWidth(width);
  }
}

// First line at the top, line beginnings (their right-hand ends) in view.
void CommentaryBox::ShowStart() {
  QTextCursor start(document());
  start.movePosition(QTextCursor::Start);
  setTextCursor(start);
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
  ensureCursorVisible();
}

}  // namespace nadrasil
