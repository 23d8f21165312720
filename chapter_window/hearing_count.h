// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "learning/chapter_practice.h"

class QWidget;

namespace nadrasil {

// Shows the count of a passage's hearing ("٢ من ٣") at the left end of the verse frame's caption
// line while the passage plays; at rest, and for other verbs, nothing is there.
void ShowHearingCount(ChapterPractice& practice, QWidget& verseFrame);

}  // namespace nadrasil
