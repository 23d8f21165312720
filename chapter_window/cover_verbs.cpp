// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/cover_verbs.h"

#include <QMenu>

namespace nadrasil {

// Hiding from index 0 hides every verse.
void HideVerses(ChapterPractice& practice) { practice.Cover().HideFrom(0); }
void RevealAll(ChapterPractice& practice) { practice.Cover().RevealAll(); }
bool AnyHidden(const ChapterPractice& practice) { return practice.Cover().Verses().AnyHidden(); }

// Made afresh for each opening, so as things stand now.
void AddRowCoverVerbs(QMenu& menu, ChapterPractice& practice, std::size_t verse) {
  // Each action is parented to the menu. Its enabled state is read once, here, and does not follow
  // later changes while the menu stays open.
  const auto add = [&](const char16_t* text, auto act, bool enabled) {
    menu.addAction(QString::fromUtf16(text), &menu, act)->setEnabled(enabled);
  };
  add(
      HideVersesText, [&practice] { HideVerses(practice); }, !practice.Verses().empty());
  // Greyed only when the verse already shows whole; a verse showing only one half can still be
  // revealed.
  add(
      u"إظهار هذا البيت", [&practice, verse] { practice.Cover().Reveal(verse); },
      practice.Cover().Verses().Of(verse) != VerseShown::Whole);
  add(
      RevealAllText, [&practice] { RevealAll(practice); }, AnyHidden(practice));
}

}  // namespace nadrasil
