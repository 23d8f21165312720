// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/verse_picture.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

#include "content/picture_sizes.h"

namespace nadrasil {
namespace {

// The band is laid on as a highlighter is, multiplying the picture by a light tint: the ground
// takes the tint and the inks stay as dark as they were, so both stay readable.
struct MarkLook {
  QColor tint;
  int barWidth;  // at the line's start, its right-hand end; 0 for none
  QColor bar;
};
const MarkLook RecitedLook{QColor(255, 236, 160), 0, {}};
const MarkLook LearnersTurnLook{QColor(200, 225, 255), 4, QColor(40, 110, 190)};

const MarkLook& LookOf(VersePhase phase) {
  return phase == VersePhase::Recited ? RecitedLook : LearnersTurnLook;
}

// The outline of a verse found, seen at rest: dark enough to stand out from the lightest and the
// greyest ground of a row by more than 3 to 1, and of a hue no play mark has. Its width is what
// a row keeps free of ink at its edges: its own rule and the line under it at the top, two lines
// at the bottom, and the margins at either end.
const QColor FoundOutline(170, 40, 0);
constexpr int FoundOutlineWidth = 2;

}  // namespace

VersePicture::VersePicture(const QPixmap& picture, QWidget* parent) : QLabel(parent) {
  setPixmap(picture);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFocusPolicy(Qt::NoFocus);
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

QRect VersePicture::RowRect(int row) const {
  return QRect(0, (row - 1) * VerseRowHeight, VerseImageSize.width, VerseRowHeight);
}

std::optional<int> VersePicture::RowAt(QPoint point) const {
  if (point.x() < 0 || point.x() >= VerseImageSize.width || point.y() < 0) return std::nullopt;
  const int row = point.y() / VerseRowHeight + 1;
  if (row > rows_) return std::nullopt;
  return row;
}

void VersePicture::SetMark(std::optional<VerseMark> mark) {
  SetFound(std::nullopt);
  if (mark == mark_) return;
  if (mark_) update(RowRect(mark_->row));
  mark_ = mark;
  if (mark_) update(RowRect(mark_->row));
}

void VersePicture::SetFound(std::optional<int> row) {
  if (row == found_) return;
  if (found_) update(RowRect(*found_));
  found_ = row;
  if (found_) update(RowRect(*found_));
}

void VersePicture::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (mark_ && event->rect().intersects(RowRect(mark_->row))) {
    const QRect row = RowRect(mark_->row);
    const MarkLook& look = LookOf(mark_->phase);
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(row, look.tint);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (look.barWidth > 0)
      painter.fillRect(
          QRect(row.right() + 1 - look.barWidth, row.top(), look.barWidth, row.height()), look.bar);
  }
  if (found_ && event->rect().intersects(RowRect(*found_))) {
    const QRect row = RowRect(*found_);
    const int inset = FoundOutlineWidth;
    QPainter painter(this);
    painter.setClipRegion(QRegion(row) - QRegion(row.adjusted(inset, inset, -inset, -inset)));
    painter.fillRect(row, FoundOutline);
  }
}

void VersePicture::mousePressEvent(QMouseEvent* event) {
  pressedRow_ =
      event->button() == Qt::LeftButton ? RowAt(event->position().toPoint()) : std::nullopt;
  QLabel::mousePressEvent(event);
}

// A click is a press and a release on the same row.
void VersePicture::mouseReleaseEvent(QMouseEvent* event) {
  const std::optional<int> pressed = std::exchange(pressedRow_, std::nullopt);
  if (event->button() == Qt::LeftButton && pressed && RowAt(event->position().toPoint()) == pressed)
    emit rowClicked(*pressed, event->modifiers().testFlag(Qt::ShiftModifier));
  QLabel::mouseReleaseEvent(event);
}

void VersePicture::contextMenuEvent(QContextMenuEvent* event) {
  if (const std::optional<int> row = RowAt(event->pos()))
    emit rowMenuRequested(*row, event->globalPos());
}

}  // namespace nadrasil
