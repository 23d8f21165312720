// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/commentary_box.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "chapter_window/commentary_font.h"
#include "qt_support/arabic_menu.h"

namespace nadrasil {
namespace {

// Slack beyond the widest line so that its last glyph is never clipped at the box's edge.
constexpr int LineSlack = 4;

// The text sizes on offer, as multiples of the commentary's own size. At the largest a few lines
// still fit in the box; at the smallest the vowel marks can still be told apart.
constexpr std::array ZoomFactors{0.75, 0.875, 1.0, 1.25, 1.5, 1.75, 2.0, 2.5};
constexpr std::size_t NormalZoom =
    static_cast<std::size_t>(std::ranges::find(ZoomFactors, 1.0) - ZoomFactors.begin());
static_assert(NormalZoom < ZoomFactors.size());

// Keys that zoom while Ctrl is held. Shift does not matter, since many keyboards need it for plus,
// and neither does the keypad.
struct ZoomKey {
  int key;
  void (CommentaryBox::*zoom)();
};
constexpr std::array ZoomKeys{
    ZoomKey{Qt::Key_Plus, &CommentaryBox::ZoomIn},
    ZoomKey{Qt::Key_Equal, &CommentaryBox::ZoomIn},
    ZoomKey{Qt::Key_Minus, &CommentaryBox::ZoomOut},
    ZoomKey{Qt::Key_0, &CommentaryBox::ResetZoom},
};

// The natural width of the widest line, each line laid out on its own, unwrapped, with the
// document's font and options: the same shaping the document will do, without laying the
// document out at a width that is about to change.
int WidestLine(const QTextDocument& document) {
  QTextOption unwrapped = document.defaultTextOption();
  unwrapped.setWrapMode(QTextOption::NoWrap);
  qreal widest = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QTextLayout layout(block.text(), document.defaultFont());
    layout.setTextOption(unwrapped);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();  // lays the line out, as wide as it needs
    if (line.isValid()) widest = std::max(widest, line.naturalTextWidth());
  }
  return static_cast<int>(std::ceil(widest));
}

}  // namespace

CommentaryBox::CommentaryBox(const std::u16string& text, QColor ink, QColor face, QWidget* parent)
    : QTextEdit(parent), zoomStep_(NormalZoom), text_(QString::fromStdU16String(text)) {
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
  setPlainText(text_);
  MeasureLines();

  // Not the I-beam: the box reads as a page, not as a field to type into. Set after the
  // interaction flags, which choose a pointer of their own.
  viewport()->setCursor(Qt::ArrowCursor);
}

// Emptied rather than painted over, so that neither a screen reader nor a copy gives the text away.
void CommentaryBox::SetTextHidden(bool hidden) {
  if (hidden == TextHidden()) return;
  if (hidden) {
    hiddenAt_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    clear();
    MeasureLines();
    return;
  }
  const QPoint at = *std::exchange(hiddenAt_, std::nullopt);
  setPlainText(text_);
  MeasureLines();
  horizontalScrollBar()->setValue(at.x());
  verticalScrollBar()->setValue(at.y());
}

void CommentaryBox::ZoomIn() { ZoomTo(std::min(zoomStep_ + 1, ZoomFactors.size() - 1)); }

void CommentaryBox::ZoomOut() { ZoomTo(zoomStep_ > 0 ? zoomStep_ - 1 : 0); }

void CommentaryBox::ResetZoom() { ZoomTo(NormalZoom); }

// The line at the top of the view stays there, as far into the view as it was, so that the reader
// does not lose the place.
void CommentaryBox::ZoomTo(std::size_t step) {
  if (step == zoomStep_) return;
  zoomStep_ = step;
  const QAbstractTextDocumentLayout& layout = *document()->documentLayout();
  const int offset = verticalScrollBar()->value();
  QTextBlock top = document()->begin();
  while (top.next().isValid() && layout.blockBoundingRect(top).bottom() <= offset) top = top.next();
  const QRectF before = layout.blockBoundingRect(top);
  // How much of the line is scrolled out of view; negative while the margin above the first line
  // shows, which keeps its size.
  const qreal hidden = offset - before.top();

  QFont font = CommentaryFont();
  font.setPointSizeF(font.pointSizeF() * ZoomFactors[step]);
  setFont(font);
  MeasureLines();

  const QRectF after = layout.blockBoundingRect(top);
  const qreal scale = before.height() > 0 ? after.height() / before.height() : 1;
  const qreal value = after.top() + (hidden > 0 ? hidden * scale : hidden);
  verticalScrollBar()->setValue(static_cast<int>(std::lround(value)));
}

void CommentaryBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  const auto modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  if (modifiers == Qt::ControlModifier) {
    for (const ZoomKey& zoomKey : ZoomKeys) {
      if (event->key() != zoomKey.key) continue;
      (this->*zoomKey.zoom)();
      event->accept();
      return;
    }
  }
  QTextEdit::keyPressEvent(event);
}

// The box's own menu is in Arabic, from Qt's translations.
void CommentaryBox::contextMenuEvent(QContextMenuEvent* event) {
  ShowStandardMenuRightToLeft(*this, *event);
}

// Ctrl with the wheel zooms by our steps instead of the text box's own, which would let lines wrap.
void CommentaryBox::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    wheelAngle_ = 0;
    QTextEdit::wheelEvent(event);
    return;
  }
  // Fine-grained wheels and touch pads report parts of a notch; a step is a whole notch.
  wheelAngle_ += event->angleDelta().y();
  for (; wheelAngle_ >= QWheelEvent::DefaultDeltasPerStep;
       wheelAngle_ -= QWheelEvent::DefaultDeltasPerStep)
    ZoomIn();
  for (; wheelAngle_ <= -QWheelEvent::DefaultDeltasPerStep;
       wheelAngle_ += QWheelEvent::DefaultDeltasPerStep)
    ZoomOut();
  event->accept();
}

void CommentaryBox::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  FitLineWidth();
}

void CommentaryBox::showEvent(QShowEvent* event) {
  QTextEdit::showEvent(event);
  ShowStart();
}

// Notes the widest line at the present size and fits the document to it.
void CommentaryBox::MeasureLines() {
  widestLine_ = WidestLine(*document());
  FitLineWidth();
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

// First line at the top, line beginnings (their right-hand ends) in view; or the stretch asked
// for, selected, with the view scrolled to it.
void CommentaryBox::ShowStart() {
  QTextCursor start(document());
  start.movePosition(QTextCursor::Start);
  setTextCursor(start);
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
  ensureCursorVisible();
  const QTextBlock line =
      shownOnOpening_ ? document()->findBlockByNumber(shownOnOpening_->line) : QTextBlock();
  if (!line.isValid()) return;
  const int length = line.length() - 1;  // without the block's end
  QTextCursor place(document());
  place.setPosition(line.position() + std::min(static_cast<int>(shownOnOpening_->begin), length));
  place.setPosition(line.position() + std::min(static_cast<int>(shownOnOpening_->end), length),
                    QTextCursor::KeepAnchor);
  setTextCursor(place);
  ensureCursorVisible();
}

}  // namespace nadrasil
