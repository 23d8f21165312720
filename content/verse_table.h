// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nadrasil {

// The recitations' sample rate, which the table's spans count in.
inline constexpr int VerseTableSampleRate = 8000;

// One verse line of a chapter: its row in the verse picture, the span of the chapter's
// recitation that recites it, and its text.
struct VerseLine {
  int chapter = 0;
  int row = 0;                    // 1 = the top row of the verse picture
  std::uint32_t firstSample = 0;  // the recitation's first sample reciting it, 8000 per second
  std::uint32_t lastSample = 0;   // its last sample, inclusive
  std::u16string firstHalf;       // the right-hand half-line, read first; may be empty
  std::u16string secondHalf;      // may be empty

  friend bool operator==(const VerseLine&, const VerseLine&) = default;
};

// Reads the table; throws ContentError naming the line and what is wrong with it.
//
// The table is UTF-8 text with LF line ends. A line starting with '#' is a comment; every other
// line is one verse line, six fields parted by tabs:
//   chapter  row  first  last  first half-line  second half-line
// ordered by chapter, each chapter's rows numbered from 1 without a gap, first <= last. Whether
// the rows and spans fit the pictures and recordings is the asset check's business, not this one.
std::vector<VerseLine> ParseVerseTable(std::string_view utf8);

// One verse line as the table writes it, without its LF.
std::string FormatVerseLine(const VerseLine& line);

// The table's text for `lines`, with the comment that names the columns: what ParseVerseTable
// reads back as the same lines.
std::string FormatVerseTable(const std::vector<VerseLine>& lines);

}  // namespace nadrasil
