// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

namespace nadrasil::tools {

// The table-of-contents page, 573 x 449: frame, title art, 22 chapter buttons and the exit word,
// each button exactly under its hotspot.
QImage PaintMainArt();

// The verses of one chapter, 554 x 162: one ruled row per verse line, halves divided at x = 277.
QImage PaintVerseImage(int chapter);

}  // namespace nadrasil::tools
