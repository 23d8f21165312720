// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning/verse_cover.h"

namespace nadrasil {

VerseCover::VerseCover(std::size_t verses, QObject* parent) : QObject(parent), verses_(verses) {}

// Hiding what is hidden already is still told: the learner asked, and a test starts afresh.
void VerseCover::HideFrom(std::size_t first) {
  // An out-of-range start changes nothing and reports nothing.
  if (first >= verses_.Count()) return;
  verses_.HideFrom(first);
  emit versesChanged(Change::Hidden, first);
}

void VerseCover::RevealNextHalf() {
  const auto verse = verses_.RevealNextHalf();
  if (!verse) return;
  // Once the reveal is made, a verse now whole means the half just shown was its second; otherwise
  // it was the first.
  emit versesChanged(verses_.Of(*verse) == VerseShown::Whole ? Change::SecondHalfRevealed
                                                             : Change::FirstHalfRevealed,
                     *verse);
}

void VerseCover::RevealNextVerse() {
  // Nothing is reported when HiddenVerses finds nothing left to reveal.
  if (const auto verse = verses_.RevealNextVerse())
    emit versesChanged(Change::VerseRevealed, *verse);
}

void VerseCover::Reveal(std::size_t verse) { RevealWhole(verse, Change::VerseRevealed); }

void VerseCover::RevealHeard(std::size_t verse) { RevealWhole(verse, Change::VerseHeard); }

void VerseCover::RevealRecitedHalf(std::size_t verse) {
  // Reported only when the first half was still hidden.
  if (verses_.RevealFirstHalf(verse)) emit versesChanged(Change::FirstHalfRecited, verse);
}

void VerseCover::RevealRecited(std::size_t verse) { RevealWhole(verse, Change::VerseRecited); }

// Reveal, RevealHeard and RevealRecited make the same change and differ only in the reason
// reported.
void VerseCover::RevealWhole(std::size_t verse, Change change) {
  if (verses_.Reveal(verse)) emit versesChanged(change, verse);
}

void VerseCover::RevealAll() {
  // The verse argument 0 carries nothing for AllRevealed.
  if (verses_.RevealAll()) emit versesChanged(Change::AllRevealed, 0);
}

void VerseCover::SetCommentaryHidden(bool hidden) {
  // Setting the current value again is not reported.
  if (hidden == commentaryHidden_) return;
  commentaryHidden_ = hidden;
  emit commentaryHiddenChanged(hidden);
}

}  // namespace nadrasil
