// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning/hidden_verses.h"

#include <algorithm>

namespace nadrasil {

// A verse beyond the list reads as Whole, so Reveal and RevealFirstHalf return none for it before
// shown_ is ever indexed.
VerseShown HiddenVerses::Of(std::size_t verse) const {
  return verse < shown_.size() ? shown_[verse] : VerseShown::Whole;
}

bool HiddenVerses::AnyHidden() const { return FirstNotWhole().has_value(); }

// A `first` at or past Count() hides nothing.
void HiddenVerses::HideFrom(std::size_t first) {
  for (std::size_t i = first; i < shown_.size(); ++i) shown_[i] = VerseShown::Hidden;
}

std::optional<std::size_t> HiddenVerses::RevealNextHalf() {
  const auto verse = FirstNotWhole();
  if (verse) {
    VerseShown& shown = shown_[*verse];
    // Hidden goes to FirstHalf and FirstHalf to Whole. FirstNotWhole picks the earliest verse not
    // whole, so a verse's second half comes before any later verse's first. For example, [Whole,
    // Hidden, Hidden] becomes verse 1 FirstHalf, then verse 1 Whole, then verse 2 FirstHalf.
    shown = shown == VerseShown::Hidden ? VerseShown::FirstHalf : VerseShown::Whole;
  }
  return verse;
}

std::optional<std::size_t> HiddenVerses::RevealNextVerse() {
  const auto verse = FirstNotWhole();
  if (verse) shown_[*verse] = VerseShown::Whole;
  return verse;
}

std::optional<std::size_t> HiddenVerses::Reveal(std::size_t verse) {
  if (Of(verse) == VerseShown::Whole) return std::nullopt;
  shown_[verse] = VerseShown::Whole;
  return verse;
}

std::optional<std::size_t> HiddenVerses::RevealFirstHalf(std::size_t verse) {
  if (Of(verse) != VerseShown::Hidden) return std::nullopt;
  shown_[verse] = VerseShown::FirstHalf;
  return verse;
}

bool HiddenVerses::RevealAll() {
  // Read before the fill, after which nothing would be hidden.
  const bool anyHidden = AnyHidden();
  std::ranges::fill(shown_, VerseShown::Whole);
  return anyHidden;
}

std::optional<std::size_t> HiddenVerses::FirstNotWhole() const {
  const auto found =
      std::ranges::find_if(shown_, [](VerseShown s) { return s != VerseShown::Whole; });
  if (found == shown_.end()) return std::nullopt;
  return static_cast<std::size_t>(found - shown_.begin());
}

}  // namespace nadrasil
