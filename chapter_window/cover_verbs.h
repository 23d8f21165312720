// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

#include "learning/chapter_practice.h"

class QKeyEvent;
class QMenu;

namespace nadrasil {

// What the learner hides and reveals to test themselves. The recitation square offers each verb
// as an entry of its menu and as a key pressed with no modifier, known by its Latin letter or by
// the Arabic letter on the same key of the usual Arabic layout:
//   T  test yourself from the first verse    H  hide the verses
//   N  reveal the next half-line             V  reveal the next verse
//   A  reveal all the verses                 C  hide the commentary, or show it again
// A verb that would change nothing is offered disabled, and its key does nothing.

// Does what the key asks, if it asks for a verb; whether it did.
bool ActOnCoverKey(const QKeyEvent& event, ChapterPractice& practice);
// The square's entries, brought up to date whenever the menu is about to show.
void AddCoverVerbs(QMenu& menu, ChapterPractice& practice);
// A verse row's entries, for the `verse`th of the chapter's lines: hide the verses, reveal this
// one, reveal them all.
void AddRowCoverVerbs(QMenu& menu, ChapterPractice& practice, std::size_t verse);

}  // namespace nadrasil
