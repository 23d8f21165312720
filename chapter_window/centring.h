// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QSize>

namespace nadrasil {

// Where a window's outer top-left corner goes to centre it on a screen, both sizes in pixels.
// The arithmetic is done in twips in single precision, as the layout is given in twips. Nothing
// is clamped: a window larger than the screen gets a negative position. Half pixels, where a
// difference is odd, go to the left or up (rounded towards minus infinity).
QPoint CentredTopLeft(QSize screen, QSize window);

}  // namespace nadrasil
