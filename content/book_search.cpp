// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/book_search.h"

#include <algorithm>
#include <utility>

#include "content/asset_id.h"
#include "content/content_store.h"
#include "content/verse_table.h"

namespace nadrasil {
namespace {

// Between the two half-lines of a verse shown as one line.
constexpr std::u16string_view HalfLineGap = u"   ";

std::vector<std::size_t> LineStarts(std::u16string_view text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'\n') starts.push_back(i + 1);
  return starts;
}

// The line from `start`, without its LF or CR LF.
std::u16string_view LineAt(std::u16string_view text, std::size_t start) {
  std::size_t end = text.find(u'\n', start);
  if (end == std::u16string_view::npos) end = text.size();
  if (end > start && text[end - 1] == u'\r') --end;
  return text.substr(start, end - start);
}

}  // namespace

SearchableBook::SearchableBook(std::vector<SearchSource> sources) : sources_(std::move(sources)) {
  prepared_.reserve(sources_.size());
  lineStarts_.reserve(sources_.size());
  for (const SearchSource& source : sources_) {
    prepared_.emplace_back(source.text);
    lineStarts_.push_back(LineStarts(source.text));
  }
}

std::vector<BookHit> SearchableBook::Find(std::u16string_view query) const {
  std::vector<BookHit> hits;
  for (std::size_t s = 0; s < sources_.size(); ++s) {
    const std::u16string_view text = sources_[s].text;
    const std::vector<std::size_t>& starts = lineStarts_[s];
    for (const TextRange& match : prepared_[s].Find(query)) {
      const auto line = std::upper_bound(starts.begin(), starts.end(), match.begin) - 1;
      const std::u16string_view lineText = LineAt(text, *line);
      // The query never holds a line end, so a match ends on its own line.
      const TextRange inLine{match.begin - *line, std::min(match.end - *line, lineText.size())};
      hits.push_back({s, static_cast<int>(line - starts.begin()), lineText, inLine, match});
    }
  }
  return hits;
}

std::optional<BookPlace> SearchableBook::PlaceOf(const BookHit& hit) const {
  const SearchSource& source = sources_[hit.source];
  switch (source.kind) {
    case SearchSource::Kind::Commentary:
      return BookPlace::At(source.chapter,
                           CommentaryPlace{hit.line, hit.inLine.begin, hit.inLine.end});
    case SearchSource::Kind::Verse:
      return BookPlace::At(source.chapter, VersePlace{source.row});
  }
  return std::nullopt;
}

// A verse line as one line of text: its two half-lines side by side, as the picture sets them.
std::u16string VerseText(const VerseLine& verse) {
  std::u16string text = verse.firstHalf;
  if (!text.empty() && !verse.secondHalf.empty()) text += HalfLineGap;
  return text += verse.secondHalf;
}

std::vector<SearchSource> BookSearchSources(const ContentStore& store) {
  std::vector<SearchSource> sources;
  const std::vector<VerseLine> verses = store.Verses();  // in chapter order
  auto verse = verses.begin();
  for (int chapter = 0; chapter < ChapterCount; ++chapter) {
    // A chapter's verses, then its commentary, as its window shows them.
    // A row whose text the table leaves out has nothing to find.
    for (; verse != verses.end() && verse->chapter == chapter; ++verse)
      if (std::u16string text = VerseText(*verse); !text.empty())
        sources.push_back({chapter, SearchSource::Kind::Verse, verse->row, std::move(text)});
    sources.push_back({chapter, SearchSource::Kind::Commentary, 0, store.CommentaryOf(chapter)});
  }
  return sources;
}

}  // namespace nadrasil
