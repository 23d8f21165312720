// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <variant>

#include "content/asset_id.h"
#include "content/picture_sizes.h"

namespace nadrasil {

struct ChapterEntry;

// A verse of a chapter: its row in the chapter's verse picture, 1 at the top.
struct VersePlace {
  int row = 0;

  friend bool operator==(const VersePlace&, const VersePlace&) = default;
};

// A stretch of one line of a chapter's commentary: the line (0 for the first) and offsets into it.
struct CommentaryPlace {
  int line = 0;
  std::size_t begin = 0;
  std::size_t end = 0;

  friend bool operator==(const CommentaryPlace&, const CommentaryPlace&) = default;
};

// Somewhere particular in a chapter: a stretch of its commentary or one of its verses.
using ChapterPlace = std::variant<CommentaryPlace, VersePlace>;

// A place in the book: a chapter, and maybe a verse or a stretch of the commentary in it. Only At
// makes one, and it refuses what the book cannot have, so a place needs no checking once made.
class BookPlace {
 public:
  // Chapter `chapter` (0 to 21), and `within` it if given: a verse row from 1 to VerseRowsAtMost,
  // or a stretch of a commentary line from line 0 whose begin is not past its end. Nothing for
  // anything else.
  static constexpr std::optional<BookPlace> At(int chapter,
                                               std::optional<ChapterPlace> within = std::nullopt) {
    if (!IsValidChapter(chapter) || (within && !std::visit(Fits{}, *within))) return std::nullopt;
    return BookPlace(chapter, within);
  }

  constexpr int Chapter() const { return chapter_; }
  // The chapter's entry in the catalogue.
  const ChapterEntry& Entry() const;
  // Where in the chapter, if anywhere particular.
  constexpr const std::optional<ChapterPlace>& Within() const { return within_; }

  // The chapter `step` chapters on (back, for a negative step), as a whole; nothing before the
  // first chapter or after the last.
  constexpr std::optional<BookPlace> Neighbour(int step) const { return At(chapter_ + step); }

  friend constexpr bool operator==(const BookPlace&, const BookPlace&) = default;

 private:
  struct Fits {
    constexpr bool operator()(const VersePlace& verse) const {
      return verse.row >= 1 && verse.row <= VerseRowsAtMost;
    }
    constexpr bool operator()(const CommentaryPlace& words) const {
      return words.line >= 0 && words.begin <= words.end;
    }
  };

  constexpr BookPlace(int chapter, std::optional<ChapterPlace> within)
      : chapter_(chapter), within_(within) {}

  int chapter_;
  std::optional<ChapterPlace> within_;
};

}  // namespace nadrasil
