// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/verse_picture.h"

#include <QContextMenuEvent>
#include <QMargins>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

#include "content/picture_sizes.h"

namespace nadrasil {
namespace {

// A mark paints, in one colour, what lies between its row and the row shrunk by its widths: so it
// stays on what a row keeps free of ink in every verse picture, its own rule and the line under
// it at the top, two lines at the bottom, and margins of at least 34 pixels at either end.
struct MarkLook {
  QColor colour;
  QMargins widths;
};

// Colours dark enough to stand out by 3 to 1 from every pixel of a row's ground, the lightest
// and the greyest. Measured over the 22 pictures (WCAG relative luminance L, contrast
// (L1 + 0.05) / (L2 + 0.05)): the usual ground, RGB(253,250,243), has L 0.957; the greyest row
// on average 0.947; the greyest ground pixel at the ends, 0.881; the greyest pixel of any row
// that is still ground (grey above 180, at the edge of the ink) 0.466. Against those:
//   recited  RGB(0,70,190)   L 0.081: 7.69, 7.61, 7.11, 3.94
//   turn     RGB(0,105,55)   L 0.104: 6.55, 6.48, 6.05, 3.35
//   found    RGB(170,40,0)   L 0.101: 6.69, 6.62, 6.18, 3.42
// Each differs from the others by shape as well as by hue: the verse being recited gets a frame
// whose ends are thicker than the found verse's outline, the learner's turn a bar alone at the
// line's start, its right-hand end.
const MarkLook RecitedLook{QColor(0, 70, 190), QMargins(6, 2, 6, 2)};
const MarkLook LearnersTurnLook{QColor(0, 105, 55), QMargins(0, 0, 16, 0)};
const MarkLook FoundLook{QColor(170, 40, 0), QMargins(2, 2, 2, 2)};

const MarkLook& LookOf(VersePhase phase) {
  return phase == VersePhase::Recited ? RecitedLook : LearnersTurnLook;
}

void PaintMark(QWidget& on, QRect row, const MarkLook& look) {
  QPainter painter(&on);
  painter.setClipRegion(QRegion(row) - QRegion(row.marginsRemoved(look.widths)));
  painter.fillRect(row, look.colour);
}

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

void VersePicture::SetShown(int row, VerseShown shown) {
  if (shown == Shown(row)) return;
  if (shown == VerseShown::Whole) {
    hidden_.erase(row);
  } else {
    hidden_[row] = shown;
    // In the layout's pixels, whatever the screen's.
    if (!paper_)
      paper_.emplace(pixmap().toImage().scaled(VerseImageSize.width, VerseImageSize.height,
                                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                     rows_);
  }
  update(RowRect(row));
}

VerseShown VersePicture::Shown(int row) const {
  const auto found = hidden_.find(row);
  return found == hidden_.end() ? VerseShown::Whole : found->second;
}

void VersePicture::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  for (const auto& [row, shown] : hidden_) {
    if (!event->rect().intersects(RowRect(row))) continue;
    QPainter painter(this);
    if (shown == VerseShown::Hidden) paper_->Cover(painter, row, HalfLine::First, true);
    paper_->Cover(painter, row, HalfLine::Second, shown == VerseShown::FirstHalf);
  }
  if (mark_ && event->rect().intersects(RowRect(mark_->row)))
    PaintMark(*this, RowRect(mark_->row), LookOf(mark_->phase));
  if (found_ && event->rect().intersects(RowRect(*found_)))
    PaintMark(*this, RowRect(*found_), FoundLook);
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
