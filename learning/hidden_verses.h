// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace nadrasil {

// How much of a verse the learner sees while testing themselves: none of it, its first half-line
// (the one read first, in the right-hand cell), or all of it.
enum class VerseShown { Hidden, FirstHalf, Whole };

// Which of a chapter's verses are hidden, and how far each has come to light. Halves come to
// light in reading order: a verse's first half-line before its second, and by the next-half and
// next-verse steps an earlier verse before a later one. A verse is an index into the chapter's
// verse lines; one beyond them changes nothing.
class HiddenVerses {
 public:
  // Every verse shown.
  explicit HiddenVerses(std::size_t verses = 0) : shown_(verses, VerseShown::Whole) {}

  std::size_t Count() const { return shown_.size(); }
  VerseShown Of(std::size_t verse) const;
  bool AnyHidden() const;

  // Hides `first` and every verse after it; those before it stay as they are.
  void HideFrom(std::size_t first);
  // Each of these returns the verse it brought to light, none when nothing was hidden.
  // The first hidden half-line in reading order.
  std::optional<std::size_t> RevealNextHalf();
  // The whole of the first verse not wholly shown.
  std::optional<std::size_t> RevealNextVerse();
  std::optional<std::size_t> Reveal(std::size_t verse);
  // The first half-line of `verse`, if it is hidden: whatever comes before it.
  std::optional<std::size_t> RevealFirstHalf(std::size_t verse);
  // Whether anything was hidden.
  bool RevealAll();

  bool operator==(const HiddenVerses&) const = default;

 private:
  std::optional<std::size_t> FirstNotWhole() const;

  std::vector<VerseShown> shown_;
};

}  // namespace nadrasil
