// SPDX-License-Identifier: GPL-3.0-or-later
// Commentaries made up in the test that meet every rule and every figure of their chapter: the
// line count, the lines ending in a space, the count of every mark, the ending, the length in
// bytes. Together the 22 meet the rules of the set as well: one tatweel that ends a word (in
// chapter 9) and one line of the widest length allowed (in chapter 4).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/asset_check/chapter_figures.h"

namespace nadrasil::tools::testing {

inline constexpr int WidestLineChapter = 4;
inline constexpr int WordEndingTatweelChapter = 9;

// Windows-1256 bytes of what the texts are made of.
inline constexpr char TatweelByte = '\xDC', FathatanByte = '\xF0', DammaByte = '\xF5',
                      ShaddaByte = '\xF8';

// The snippets that carry the marks, each standing as a word of its own.
inline std::vector<std::string> MarkSnippets(const ChapterFigures& figures) {
  const std::string beh = "\xC8";
  std::vector<std::string> snippets;
  const MarkCounts& m = figures.marks;
  for (int i = 0; i < m.tatweel; ++i) {
    const bool endsWord = figures.chapter == WordEndingTatweelChapter && i == 0;
    snippets.push_back(endsWord ? beh + beh + TatweelByte : beh + TatweelByte + beh);
  }
  for (int i = 0; i < m.fathatan; ++i) snippets.push_back(beh + FathatanByte);
  for (int i = 0; i < m.damma; ++i) snippets.push_back(beh + DammaByte);
  for (int i = 0; i < m.shadda; ++i) snippets.push_back(beh + ShaddaByte);
  for (int i = 0; i < m.parenthesisPairs; ++i) snippets.push_back("(" + beh + ")");
  for (int i = 0; i < m.colon; ++i) snippets.push_back(beh + ":");
  for (int i = 0; i < m.hyphenMinus; ++i) snippets.push_back(beh + "-" + beh);
  // The last full stop ends the text; the introduction's others stand in one run of six.
  const int innerStops = m.fullStop - 1;
  if (figures.chapter == 0)
    snippets.push_back(beh + std::string(std::size_t(innerStops), '.'));
  else
    for (int i = 0; i < innerStops; ++i) snippets.push_back(beh + ".");
  return snippets;
}

// `count` characters of words of letters, one space between two words: never a space first or
// last. The letters cycle with `seed`, so that texts of one length differ.
inline std::string Words(int count, int seed) {
  static const std::string letters = "\xC7\xC8\xCA\xD3\xE1\xE3\xE4\xE6";
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int inWord = i % 7;  // words of six letters and a space
    text += inWord == 6 && i + 1 < count && i > 0
                ? ' '
                : letters[std::size_t(seed + i * 3) % letters.size()];
  }
  return text;
}

// The commentary of a chapter: its lines as long as the figures allow, each opening with words
// of letters and closing with its share of the mark snippets.
inline std::vector<std::uint8_t> FixtureCommentary(const ChapterFigures& figures) {
  const int chapter = figures.chapter;
  const int lines = figures.commentaryLines;
  const bool conclusion = chapter == ChapterCount - 1;
  const std::string ending = conclusion ? ". " : ".";
  // Lines ending in a space: the last one of the conclusion, otherwise the first ones.
  const int spaceEnded = figures.linesEndingInSpace - (conclusion ? 1 : 0);

  std::vector<int> lengths(static_cast<std::size_t>(lines));
  int characters = figures.commentaryBytes - 2 * lines;
  if (chapter == WidestLineChapter) {
    lengths[0] = LongestCommentaryLine;
    characters -= LongestCommentaryLine;
  }
  const int shared = chapter == WidestLineChapter ? lines - 1 : lines;
  for (int i = 0, first = lines - shared; i < shared; ++i)
    lengths[std::size_t(first + i)] = characters / shared + (i < characters % shared ? 1 : 0);

  std::vector<std::string> tails(static_cast<std::size_t>(lines));
  const std::vector<std::string> snippets = MarkSnippets(figures);
  for (std::size_t i = 0; i < snippets.size(); ++i) {
    // Round the lines, the widest one left out so that its length is easy to keep.
    const std::size_t line = chapter == WidestLineChapter && lines > 1
                                 ? 1 + i % std::size_t(lines - 1)
                                 : i % std::size_t(lines);
    tails[line] += " " + snippets[i];
  }

  std::string text;
  for (int i = 0; i < lines; ++i) {
    std::string end = tails[std::size_t(i)];
    if (i == lines - 1)
      end += ending;
    else if (i < spaceEnded)
      end += " ";
    text += Words(lengths[std::size_t(i)] - int(end.size()), chapter + i) + end + "\r\n";
  }
  return {text.begin(), text.end()};
}

inline std::vector<std::uint8_t> FixtureCommentary(int chapter) {
  return FixtureCommentary(Figures[std::size_t(chapter)]);
}

}  // namespace nadrasil::tools::testing
