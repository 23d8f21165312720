// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

#include "learning/chapter_practice.h"

class QMenu;

namespace nadrasil {

// The verbs of hiding and revealing that both the recitation square's menu (its table of
// actions) and a verse row's menu offer.
inline constexpr char16_t HideVersesText[] = u"إخفاء الأبيات";
inline constexpr char16_t RevealAllText[] = u"إظهار الأبيات";
void HideVerses(ChapterPractice& practice);
void RevealAll(ChapterPractice& practice);
bool AnyHidden(const ChapterPractice& practice);

// A verse row's entries, for the `verse`th of the chapter's lines: hide the verses, reveal this
// one, reveal them all; each greyed when it would change nothing.
void AddRowCoverVerbs(QMenu& menu, ChapterPractice& practice, std::size_t verse);

}  // namespace nadrasil
