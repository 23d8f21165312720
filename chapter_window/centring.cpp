// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/centring.h"

#include <cmath>

#include "content/twips.h"

namespace nadrasil {
namespace {

float Twips(int pixels) { return static_cast<float>(pixels) * TwipsPerPixel; }

// Flooring, rather than truncating, sends a negative half pixel to -1 instead of 0, so a window
// wider than the screen still leans left.
int PixelsTowardsMinusInfinity(float twips) {
  return static_cast<int>(std::floor(twips / TwipsPerPixel));
}

}  // namespace

QPoint CentredTopLeft(QSize screen, QSize window) {
  // For example, a 1920-pixel screen and an 801-pixel window give 559.5 pixels, which is placed at
  // 559.
  const float left = (Twips(screen.width()) - Twips(window.width())) / 2.0f;
  const float top = (Twips(screen.height()) - Twips(window.height())) / 2.0f;
  return QPoint(PixelsTowardsMinusInfinity(left), PixelsTowardsMinusInfinity(top));
}

}  // namespace nadrasil
