// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/chapter_controls.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace nadrasil {
namespace {

// Room between the frame's left edge and its caption, and on either side of the caption.
constexpr int CaptionIndent = 6;
constexpr int CaptionPadding = 2;

}  // namespace

CaptionedFrame::CaptionedFrame(const QString& caption, QColor captionInk, QColor paper,
                               QWidget* parent)
    : QWidget(parent), caption_(caption), captionInk_(captionInk) {
  QPalette colours = palette();
  colours.setColor(QPalette::Window, paper);
  setPalette(colours);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::NoFocus);
}

void CaptionedFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  // The border's top line runs through the middle of the caption.
  const int top = metrics.height() / 2;
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(0, top, width() - 1, height() - 1 - top);

  const QRect captionBox(CaptionIndent, 0, metrics.horizontalAdvance(caption_) + 2 * CaptionPadding,
                         metrics.height());
  painter.fillRect(captionBox, palette().color(QPalette::Window));
  painter.setPen(captionInk_);
  painter.drawText(captionBox, Qt::AlignCenter, caption_);
}

OutlinedBox::OutlinedBox(QColor fill, QColor outline, QWidget* parent)
    : QWidget(parent), fill_(fill), outline_(outline) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OutlinedBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), fill_);
  painter.setPen(outline_);
  painter.drawRect(0, 0, width() - 1, height() - 1);
}

BackButton::BackButton(const QString& caption, QColor face, QWidget* parent)
    : QPushButton(caption, parent), face_(face) {
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  QPalette colours = palette();
  colours.setColor(QPalette::Button, face);
  setPalette(colours);
}

void BackButton::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

// The style's own bevel is a gradient; over it goes one flat colour, inside the style's edge, and
// then the caption and the focus mark as the style draws them.
void BackButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  painter.drawControl(QStyle::CE_PushButtonBevel, option);
  const int edge = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
  painter.fillRect(rect().adjusted(edge, edge, -edge, -edge), face_);
  painter.drawControl(QStyle::CE_PushButtonLabel, option);
  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace nadrasil
