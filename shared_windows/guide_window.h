// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace nadrasil {

// The program's Arabic guide, built in: how to open chapters, read, zoom, hear, search, and the
// keys. Shown modally over `over` until closed (Esc or its button).
void ShowGuide(QWidget* over);

// F1 in the window (and every widget in it) shows the guide over it.
void AddGuideKey(QWidget* window);

}  // namespace nadrasil
