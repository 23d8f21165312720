// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "learning/chapter_practice.h"

class QWidget;

namespace nadrasil {

// Tells a screen reader, once each, what the learner hides and reveals in `window`: the verses
// hidden, a verse or a half-line revealed, by its number and with its text, so that a learner
// who does not see the picture can check themselves by it, all of them revealed, and the
// commentary hidden or shown. A verse revealed as its recital is heard is not told: the square
// tells that it is being recited.
void AnnounceCoverChanges(ChapterPractice& practice, QWidget& window);

}  // namespace nadrasil
