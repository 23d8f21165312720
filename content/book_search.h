// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/book_place.h"
#include "content/text_search.h"

namespace nadrasil {

class ContentStore;

// One text of the book that a search looks through.
struct SearchSource {
  enum class Kind { Commentary, Verse };
  int chapter = 0;
  Kind kind = Kind::Commentary;
  int row = 0;  // a verse's row in the chapter's verse picture, 1 at the top; 0 for a commentary
  std::u16string text;  // lines end in CR LF (or LF)
};

// One place a search found: the line it is on and where the match lies in that line.
struct BookHit {
  std::size_t source = 0;        // index into the book's sources
  int line = 0;                  // 0 for the text's first line
  std::u16string_view lineText;  // the line, without its line end; lives as long as the book
  TextRange inLine;              // the match, as offsets into lineText
  TextRange inText;              // the match, as offsets into the source's text
};

// The book's texts, prepared once and searched as often as the user types.
class SearchableBook {
 public:
  explicit SearchableBook(std::vector<SearchSource> sources);
  SearchableBook(const SearchableBook&) = delete;
  SearchableBook& operator=(const SearchableBook&) = delete;

  // Every match of the query in every source, sources in the order given, each in text order.
  // Nothing for an empty query.
  std::vector<BookHit> Find(std::u16string_view query) const;

  // Where a hit lies in the book: the verse it is in, or the stretch of the commentary it covers.
  // Nothing for a source whose chapter or row the book does not have.
  std::optional<BookPlace> PlaceOf(const BookHit& hit) const;

  const SearchSource& Source(std::size_t index) const { return sources_[index]; }
  std::size_t SourceCount() const { return sources_.size(); }

 private:
  std::vector<SearchSource> sources_;
  std::vector<SearchableText> prepared_;
  std::vector<std::vector<std::size_t>> lineStarts_;  // per source, the offset of each line
};

// What the whole book offers a search, in chapter order: each chapter's verse lines (the two
// half-lines as one line of text), then its commentary.
std::vector<SearchSource> BookSearchSources(const ContentStore& store);

}  // namespace nadrasil
