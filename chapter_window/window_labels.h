// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLabel;
class QWidget;

namespace nadrasil {

// The places in a chapter window where the session's short texts appear, so that each text put
// there sits where the others do.

// A label over the verse frame's caption line, at its left: hidden until given a text.
QLabel* NewCaptionLineLabel(QWidget& verseFrame, const char* objectName);

// Moves a note of the recitation square beside it, clear of the box the square stands in.
void PlaceBesideSquare(QWidget& note, const QWidget& square);

}  // namespace nadrasil
