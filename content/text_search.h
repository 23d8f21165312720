// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nadrasil {

// Arabic matching as a reader types: tatweel and harakat are left out, the alef forms (ا أ إ آ ٱ)
// stand for one another, and so do ى/ي and ة/ه; Latin letters match in either case.

// Where a match lies in the text searched, as offsets into that text: [begin, end). A match
// takes in the marks that follow its last letter, so that selecting it selects whole letters.
struct TextRange {
  std::size_t begin = 0;
  std::size_t end = 0;

  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// A text prepared for searching once, so that each search only scans.
class SearchableText {
 public:
  explicit SearchableText(std::u16string_view text);

  // Every place where the query matches, in order, none overlapping. Nothing for a query that
  // is empty or has only ignored characters.
  std::vector<TextRange> Find(std::u16string_view query) const;

 private:
  std::u16string text_;
  std::u16string folded_;
  std::vector<std::uint32_t> origin_;  // for each folded character, its offset in text_
};

}  // namespace nadrasil
