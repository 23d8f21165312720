// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "content/asset_id.h"
#include "content/picture_sizes.h"

namespace nadrasil::tools {

// How often each mark (anything that is neither a letter nor a space) occurs in a commentary.
struct MarkCounts {
  int tatweel;
  int fathatan;
  int damma;
  int shadda;
  int fullStop;
  int parenthesisPairs;  // as many "(" as ")"
  int colon;
  int hyphenMinus;
};

// The per-chapter figures every supplied asset must meet.
struct ChapterFigures {
  int chapter;
  int verseRows;
  int commentaryBytes;
  int commentaryLines;
  int linesEndingInSpace;
  MarkCounts marks;
  int clipBlocks;  // 64-byte blocks of 512 samples
};

inline constexpr std::array<ChapterFigures, ChapterCount> Figures{{
    {0, 5, 504, 8, 5, {7, 0, 0, 0, 7, 0, 1, 1}, 552},
    {1, 5, 1482, 19, 1, {13, 0, 0, 2, 1, 9, 0, 0}, 555},
    {2, 5, 982, 13, 0, {14, 0, 0, 0, 1, 0, 0, 0}, 650},
    {3, 2, 413, 6, 0, {8, 0, 1, 0, 1, 7, 0, 0}, 295},
    {4, 2, 1695, 22, 0, {21, 0, 0, 0, 1, 1, 0, 0}, 317},
    {5, 5, 424, 6, 0, {4, 0, 0, 0, 1, 0, 0, 0}, 560},
    {6, 3, 215, 3, 0, {5, 0, 0, 0, 1, 0, 0, 0}, 391},
    {7, 3, 280, 4, 0, {6, 0, 0, 0, 1, 0, 0, 0}, 400},
    {8, 1, 308, 4, 0, {5, 0, 0, 0, 1, 0, 0, 0}, 173},
    {9, 1, 184, 3, 0, {3, 0, 0, 0, 1, 0, 0, 0}, 166},
    {10, 2, 281, 4, 0, {6, 0, 0, 0, 1, 0, 0, 0}, 291},
    {11, 2, 226, 3, 0, {1, 0, 0, 0, 1, 0, 0, 0}, 338},
    {12, 1, 184, 3, 0, {4, 0, 0, 0, 1, 0, 0, 0}, 181},
    {13, 5, 395, 6, 0, {9, 2, 0, 0, 1, 0, 0, 0}, 540},
    {14, 2, 202, 3, 0, {4, 1, 0, 0, 1, 0, 0, 0}, 291},
    {15, 5, 402, 6, 0, {11, 0, 0, 0, 1, 0, 0, 0}, 511},
    {16, 5, 363, 5, 4, {7, 4, 0, 0, 1, 0, 0, 0}, 536},
    {17, 1, 212, 3, 0, {1, 1, 0, 0, 1, 0, 0, 0}, 140},
    {18, 3, 237, 3, 0, {1, 1, 0, 0, 1, 0, 0, 0}, 403},
    {19, 2, 203, 3, 0, {0, 2, 0, 0, 1, 0, 0, 0}, 285},
    {20, 2, 219, 3, 1, {3, 0, 0, 0, 1, 0, 0, 0}, 304},
    {21, 2, 229, 4, 4, {2, 3, 0, 0, 2, 0, 0, 0}, 210},
}};

inline constexpr int MainArtWidth = MainArtSize.width, MainArtHeight = MainArtSize.height;
inline constexpr int VerseImageWidth = VerseImageSize.width,
                     VerseImageHeight = VerseImageSize.height;
inline constexpr int LongestCommentaryLine = 85;  // characters, CR LF not counted

}  // namespace nadrasil::tools
