// SPDX-License-Identifier: GPL-3.0-or-later
// A place in the book is made only for what the book has: chapters 0 to 21, a verse picture's five
// rows, a commentary stretch that runs forwards from a line that exists.
#include "content/book_place.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "content/chapter_catalogue.h"

namespace nadrasil {
namespace {

// Each case goes through BookPlace::At, and a place that is made is read back. A place that exists
// must return the very chapter and inner place it was given, so an accepted place is never
// adjusted.
TEST(BookPlace, IsMadeForWhatTheBookHasAndNothingElse) {
  const struct {
    const char* what;
    int chapter;
    // std::nullopt means the whole chapter. A CommentaryPlace is a line counted from 0, then a
    // start and an end, where the end may equal the start (an empty stretch) but not be less than
    // it.
    std::optional<ChapterPlace> within;
    bool made;
  } cases[] = {
      {"the introduction", 0, std::nullopt, true},
      {"the conclusion", 21, std::nullopt, true},
      {"before the first chapter", -1, std::nullopt, false},
      {"after the last chapter", 22, std::nullopt, false},
      {"the smallest int", INT_MIN, std::nullopt, false},
      {"the largest int", INT_MAX, std::nullopt, false},
      {"the top verse row", 0, VersePlace{1}, true},
      {"the fifth and last row a picture has room for", 21, VersePlace{5}, true},
      {"row 0", 3, VersePlace{0}, false},
      {"a negative row", 3, VersePlace{-1}, false},
      {"a sixth row", 3, VersePlace{6}, false},
      {"a verse of no chapter", 22, VersePlace{1}, false},
      {"an empty stretch at the first line's start", 4, CommentaryPlace{0, 0, 0}, true},
      {"a word of the third line", 4, CommentaryPlace{2, 3, 8}, true},
      {"a line before the first", 4, CommentaryPlace{-1, 0, 1}, false},
      {"a stretch that ends before it begins", 4, CommentaryPlace{2, 8, 3}, false},
      {"words of no chapter", -1, CommentaryPlace{0, 0, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // At answers every refused case with an empty optional rather than an exception, so has_value
    // alone is the verdict.
    const std::optional<BookPlace> place = BookPlace::At(c.chapter, c.within);
    EXPECT_EQ(place.has_value(), c.made);
    // A refused place has nothing to read back, and dereferencing the empty optional would be
    // undefined.
    if (!place) continue;
    EXPECT_EQ(place->Chapter(), c.chapter);
    EXPECT_EQ(place->Within(), c.within);
  }
}

TEST(BookPlace, NamesItsChaptersCatalogueEntry) {
  // Entry() finds the catalogue entry by chapter alone, so chapter 7 with a verse row inside it
  // still names frmOptions7.
  EXPECT_EQ(BookPlace::At(0)->Entry().WindowName, "frmOptions");
  EXPECT_EQ(BookPlace::At(7, VersePlace{2})->Entry().WindowName, "frmOptions7");
  EXPECT_TRUE(BookPlace::At(21)->Entry().Title == u"الخاتمة");
}

// The neighbours run from the introduction to the conclusion and stop there; a neighbour is the
// whole chapter, whatever place the step was taken from.
TEST(BookPlace, NeighboursStopAtTheFirstAndTheLastChapter) {
  const struct {
    int from;
    int step;
    std::optional<int> to;
  } cases[] = {
      {0, +1, 1},   {0, -1, std::nullopt},   {20, +1, 21}, {21, +1, std::nullopt}, {21, -1, 20},
      {12, -12, 0}, {12, +10, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.step));
    // Neighbour moves by the whole step at once. For example, 12 by -12 lands on 0, while 12 by
    // +10 would be 22, past the conclusion, so the result is empty.
    const std::optional<BookPlace> neighbour = BookPlace::At(c.from)->Neighbour(c.step);
    // The expected side is also built with At and no inner place, so the comparison checks that
    // the neighbour carries none.
    EXPECT_EQ(neighbour, c.to ? BookPlace::At(*c.to) : std::nullopt);
  }
  // Stepping from a verse row or from a commentary stretch still yields the bare neighbouring
  // chapter.
  EXPECT_EQ(BookPlace::At(4, VersePlace{3})->Neighbour(+1), BookPlace::At(5));
  EXPECT_EQ(BookPlace::At(4, CommentaryPlace{1, 2, 5})->Neighbour(-1), BookPlace::At(3));
}

TEST(BookPlace, PlacesAreEqualWhenChapterAndPlaceInItAre) {
  EXPECT_EQ(BookPlace::At(3, VersePlace{2}), BookPlace::At(3, VersePlace{2}));
  EXPECT_NE(BookPlace::At(3, VersePlace{2}), BookPlace::At(3, VersePlace{1}));
  EXPECT_NE(BookPlace::At(3, VersePlace{2}), BookPlace::At(4, VersePlace{2}));
  // A whole chapter is not equal to a place inside it, so an empty Within takes part in equality.
  EXPECT_NE(BookPlace::At(3, VersePlace{2}), BookPlace::At(3));
  // Commentary places compare all three figures; here only the stretch's end differs.
  EXPECT_NE(BookPlace::At(3, CommentaryPlace{1, 0, 2}), BookPlace::At(3, CommentaryPlace{1, 0, 3}));
}

}  // namespace
}  // namespace nadrasil
