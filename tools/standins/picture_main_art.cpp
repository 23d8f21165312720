// SPDX-License-Identifier: GPL-3.0-or-later
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>
#include <numbers>
#include <variant>

#include "content/chapter_catalogue.h"
#include "content/hotspot_table.h"
#include "qt_support/conversions.h"
#include "tools/asset_check/chapter_figures.h"
#include "tools/standins/picture_canvas.h"
#include "tools/standins/picture_lettering.h"
#include "tools/standins/picture_painting.h"

namespace nadrasil::tools {
namespace {

const QColor PageColour(248, 243, 228);
const QColor FrameInk(104, 72, 36);
const QColor FrameAccent(176, 134, 72);
const QColor ButtonFace(236, 222, 188);
const QColor ButtonEdge(120, 88, 44);
const QColor ButtonHighlight(250, 242, 220);
const QColor LetterInk(64, 40, 18);
const QColor TitleInk(128, 36, 24);
const QColor CartoucheFace(241, 231, 204);

// Lines of the page frame: inset from the picture's edge and width, in pixels. The outermost
// runs along all four edges; the innermost stays clear of the buttons, which start at 16.
struct FrameLine {
  int inset;
  int width;
  QColor colour;
};
// Insets 0, 4 and 7 put the three lines at pixels 0 to 1, 4 and 7 in from each edge.
const std::array<FrameLine, 3> FrameLines{
    {{0, 2, FrameInk}, {4, 1, FrameAccent}, {7, 1, FrameInk}}};

const QString TitleLines[] = {QString::fromUtf8("نَظْمُ"), QString::fromUtf8("نادراسيل")};
const QString Subtitle = QString::fromUtf8("فِي أَحْكَامِ التِّلَاوَةِ");

// The box between the two button columns, centred on the middle buttons and the exit word.
const QRect Cartouche(189, 22, 200, 282);

void OutlineRect(QPainter& painter, const QRect& rect, int inset, int width, const QColor& colour) {
  const QRect r = rect.adjusted(inset, inset, -inset, -inset);
  // QRect::bottom and right are the last row and column inside, so the +1 makes the bottom and
  // right strips exactly `width` pixels thick within r.
  painter.fillRect(r.left(), r.top(), r.width(), width, colour);
  painter.fillRect(r.left(), r.bottom() - width + 1, r.width(), width, colour);
  painter.fillRect(r.left(), r.top(), width, r.height(), colour);
  painter.fillRect(r.right() - width + 1, r.top(), width, r.height(), colour);
}

void PaintFrame(QPainter& painter, const QRect& page) {
  for (const FrameLine& line : FrameLines)
    OutlineRect(painter, page, line.inset, line.width, line.colour);
  // A small square at each inner corner joins the frame lines.
  for (const QPoint corner :
       {page.topLeft(), page.topRight(), page.bottomLeft(), page.bottomRight()}) {
    // The right and bottom corners lie at width - 1 and height - 1, so corner - 8 starts the
    // 6-pixel square 3 pixels from those edges, mirroring the 3 at top and left. Each square spans
    // pixels 3 to 8 in from its edges, across the lines at 4 and 7.
    const int x = corner.x() == 0 ? 3 : corner.x() - 8;
    const int y = corner.y() == 0 ? 3 : corner.y() - 8;
    painter.fillRect(x, y, 6, 6, FrameInk);
  }
}

// A button face exactly on the hotspot, its caption as large as fits inside the padding.
void PaintButton(QPainter& painter, const QRect& hotspot, const QString& caption, int padding,
                 int maxSize) {
  painter.fillRect(hotspot, ButtonFace);
  // The dark edge takes the hotspot's outermost pixel and the highlight the one inside it. The
  // caption box is inset by padding across and 2 pixels top and bottom, and captions may shrink to
  // 9 pixels.
  OutlineRect(painter, hotspot, 0, 1, ButtonEdge);
  OutlineRect(painter, hotspot, 1, 1, ButtonHighlight);
  const QRectF inside = QRectF(hotspot).adjusted(padding, 2, -padding, -2);
  painter.setPen(LetterInk);
  PaintLettering(painter, FitLettering(caption, inside.size(), maxSize, 9), inside);
}

QPainterPath EightPointStar(QPointF centre, qreal radius) {
  QPainterPath star;
  // Sixteen vertices 22.5 degrees apart, starting straight up (y grows downwards), alternate
  // between the full radius and 0.62 of it, giving eight points.
  for (int i = 0; i < 16; ++i) {
    const qreal angle = std::numbers::pi * i / 8 - std::numbers::pi / 2;
    const qreal r = i % 2 == 0 ? radius : radius * 0.62;
    const QPointF point = centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    i == 0 ? star.moveTo(point) : star.lineTo(point);
  }
  star.closeSubpath();
  return star;
}

void PaintTitleArt(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(ButtonEdge, 2));
  painter.setBrush(CartoucheFace);
  painter.drawRoundedRect(QRectF(Cartouche).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
  painter.setPen(QPen(FrameAccent, 1));
  painter.setBrush(Qt::NoBrush);
  // A 1-pixel pen centred on a .5 coordinate covers exactly one pixel column, 5 in from the
  // cartouche.
  painter.drawRoundedRect(QRectF(Cartouche).adjusted(5.5, 5.5, -5.5, -5.5), 14, 14);

  // The inside is 168 by 250 pixels and the rows below use it from top to bottom. The titles sit
  // at 4 and 70, each 60 high, the star at 160 with radius 22 (138 to 182), and the subtitle at
  // 198 to 234.
  const QRectF inside = QRectF(Cartouche).adjusted(16, 16, -16, -16);
  painter.setPen(TitleInk);
  PaintLettering(painter, FitLettering(TitleLines[0], {inside.width(), 60}, 46, 20),
                 {inside.left(), inside.top() + 4, inside.width(), 60});
  PaintLettering(painter, FitLettering(TitleLines[1], {inside.width(), 60}, 44, 20),
                 {inside.left(), inside.top() + 70, inside.width(), 60});

  painter.setPen(QPen(ButtonEdge, 1.5));
  painter.setBrush(FrameAccent);
  painter.drawPath(EightPointStar(QPointF(inside.center().x(), inside.top() + 160), 22));
  painter.setBrush(CartoucheFace);
  painter.drawEllipse(QPointF(inside.center().x(), inside.top() + 160), 7, 7);

  painter.setPen(LetterInk);
  PaintLettering(painter, FitLettering(Subtitle, {inside.width(), 36}, 20, 12),
                 {inside.left(), inside.top() + 198, inside.width(), 36});
  // The painter is shared with the buttons, so antialiasing is switched back off before they are
  // drawn.
  painter.setRenderHint(QPainter::Antialiasing, false);
}

}  // namespace

QImage PaintMainArt() {
  QImage page = BlankCanvas(MainArtWidth, MainArtHeight, PageColour);
  QPainter painter(&page);
  painter.setRenderHint(QPainter::TextAntialiasing);
  PaintFrame(painter, page.rect());
  PaintTitleArt(painter);
  // Each painted button covers exactly its hotspot, so a click lands on what the reader sees.
  for (const HotspotEntry& hotspot : Hotspots()) {
    const QRect button = PixelRect(hotspot.rect);
    // std::get_if gives null for any other alternative, so every hotspot that is not a BookPlace
    // gets the exit word, with 2-pixel padding and at most 16 pixels.
    if (const auto* chapter = std::get_if<BookPlace>(&hotspot.action))
      PaintButton(painter, button, ToQString(chapter->Entry().Title), 4, 17);
    else
      PaintButton(painter, button, ToQString(ExitWord), 2, 16);
  }
  return page;
}

}  // namespace nadrasil::tools
