// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/text_search.h"

#include <algorithm>
#include <functional>

namespace nadrasil {
namespace {

constexpr char16_t Tatweel = u'\u0640';
constexpr char16_t Alef = u'\u0627';
constexpr char16_t Yeh = u'\u064A';
constexpr char16_t Heh = u'\u0647';

// Written above or below a letter, or a stretch between letters: nothing a reader types.
bool IsIgnored(char16_t c) {
  return c == Tatweel || (c >= u'\u064B' && c <= u'\u065F') || c == u'\u0670';
}

// One character as it is matched; only called for characters that are not ignored.
// clang-format off
char16_t Folded(char16_t c) {
  switch (c) {
    case u'\u0622': case u'\u0623': case u'\u0625': case u'\u0671': return Alef;  // آ أ إ ٱ
    case u'\u0649': return Yeh;                                                   // ى
    case u'\u0629': return Heh;                                                   // ة
    default: break;
  }
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
  return c;
}
// clang-format on

// The query as the texts are folded for matching; empty when nothing in it is matched on.
std::u16string FoldForSearch(std::u16string_view text) {
  std::u16string folded;
  folded.reserve(text.size());
  for (char16_t c : text)
    if (!IsIgnored(c)) folded.push_back(Folded(c));
  return folded;
}

}  // namespace

SearchableText::SearchableText(std::u16string_view text) : text_(text) {
  folded_.reserve(text.size());
  origin_.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsIgnored(text[i])) continue;
    folded_.push_back(Folded(text[i]));
    origin_.push_back(static_cast<std::uint32_t>(i));
  }
}

std::vector<TextRange> SearchableText::Find(std::u16string_view query) const {
  std::vector<TextRange> found;
  const std::u16string needle = FoldForSearch(query);
  if (needle.empty()) return found;
  const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
  for (auto at = folded_.begin();;) {
    const auto [first, last] = searcher(at, folded_.end());
    if (first == folded_.end()) break;
    const auto begin = static_cast<std::size_t>(first - folded_.begin());
    const auto end = static_cast<std::size_t>(last - folded_.begin());
    TextRange range{origin_[begin], origin_[end - 1] + 1};
    while (range.end < text_.size() && IsIgnored(text_[range.end])) ++range.end;
    found.push_back(range);
    at = last;
  }
  return found;
}

}  // namespace nadrasil
