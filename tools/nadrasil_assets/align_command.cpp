// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content/content_error.h"
#include "content/recitation_clip.h"
#include "content/verse_table.h"
#include "tools/asset_check/chapter_figures.h"
#include "tools/file_io/file_io.h"
#include "tools/nadrasil_assets/commands.h"
#include "tools/verse_align/aligner.h"

namespace nadrasil::tools {
namespace {

// Printed on stderr with exit status 2 when the arguments have the wrong shape.
constexpr const char* Usage =
    "usage: nadrasil-assets align CLIP.wav ROWS [--write TABLE.tsv CHAPTER]\n";

// Returns 1, the status for failures after the arguments were accepted.
int Fail(const std::string& message) {
  std::fprintf(stderr, "nadrasil-assets align: %s\n", message.c_str());
  return 1;
}

// The whole text must be a decimal number within [least, most]. "12x", "", "+5" and, when least is
// 1, "0" all fail.
std::optional<int> Integer(std::string_view text, int least, int most) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < least || value > most)
    return std::nullopt;
  return value;
}

// Sample index to seconds, unrounded.
double Seconds(std::uint32_t sample) { return double(sample) / ClipSampleRate; }

void Print(const Alignment& alignment) {
  for (std::size_t i = 0; i < alignment.verses.size(); ++i) {
    const VerseSpan& verse = alignment.verses[i];
    std::printf("verse %zu: samples %u to %u (%.3f s to %.3f s)\n", i + 1, verse.firstSample,
                verse.lastSample, Seconds(verse.firstSample), Seconds(verse.lastSample));
    // There is one boundary fewer than there are verses, so the last verse gets no pause line.
    if (i + 1 == alignment.verses.size()) break;
    const VerseBoundary& boundary = alignment.boundaries[i];
    // An infinite margin also counts as clear, and is printed as "(the only choice)".
    const bool clear = boundary.margin >= ClearBoundaryMargin;
    std::printf("  then a pause of %.3f s at %.3f s, %.1f dB below the voice: %s",
                Seconds(boundary.pauseLast - boundary.pauseFirst + 1), Seconds(boundary.pauseFirst),
                boundary.depthDb, clear ? "clear" : "a close call, listen to it");
    if (std::isinf(boundary.margin))
      std::printf(" (the only choice)\n");
    else
      std::printf(" (margin %.2f)\n", boundary.margin);
  }
}

// The table's text with the chapter's lines replaced by `spans`, the half-lines of rows that
// were there kept. Comments and the other chapters' lines stay exactly as written.
std::string WithChapter(std::string_view table, int chapter, const Alignment& alignment) {
  // Parsing the old table first means a malformed one throws ContentError here, before any text is
  // built. RunAlign then leaves the file untouched.
  const std::vector<VerseLine> old = ParseVerseTable(table);
  std::vector<VerseLine> lines;
  for (std::size_t i = 0; i < alignment.verses.size(); ++i) {
    // Rows are numbered from 1 in verse order. Half-lines start empty and are copied from an old
    // line with the same chapter and row, if one exists.
    VerseLine line{
        chapter, int(i) + 1, alignment.verses[i].firstSample, alignment.verses[i].lastSample,
        u"",     u""};
    for (const VerseLine& before : old)
      if (before.chapter == chapter && before.row == line.row)
        line.firstHalf = before.firstHalf, line.secondHalf = before.secondHalf;
    lines.push_back(std::move(line));
  }
  std::string replacement;
  for (const VerseLine& line : lines) replacement += FormatVerseLine(line) + '\n';

  std::string text;
  bool placed = false;
  // Splits on '\n'. A final line without a newline gains one when copied.
  for (std::size_t start = 0; start < table.size();) {
    const std::size_t end = std::min(table.find('\n', start), table.size());
    const std::string_view line = table.substr(start, end - start);
    start = end + 1;
    // Lines starting with '#' are comments and stay where they stand.
    if (!line.starts_with('#')) {
      // The whole table has read well, so every line opens with its chapter.
      const int lineChapter = Integer(line.substr(0, line.find('\t')), 0, ChapterCount - 1).value();
      // Every old line of the chapter is dropped, and the new lines go where the first of them
      // stood.
      if (lineChapter == chapter) {
        if (!placed) text += replacement;
        placed = true;
        continue;
      }
      // With no old lines, the new ones go before the first line of a later chapter. Writing
      // chapter 3 into a table holding chapters 2 and 5, for example, puts them before chapter 5.
      if (lineChapter > chapter && !placed) text += replacement, placed = true;
    }
    text += std::string(line) + '\n';
  }
  // With no later chapter either, the new lines are appended at the end.
  if (!placed) text += replacement;
  ParseVerseTable(text);  // what is written must read back
  return text;
}

}  // namespace

// Accepts either two arguments, or five with "--write" third. It reads and decodes the clip,
// aligns it into ROWS verses and prints them; with --write it also rewrites that chapter in the
// table.
int RunAlign(std::span<const std::string_view> args) {
  if (args.size() != 2 && !(args.size() == 5 && args[2] == "--write")) {
    std::fputs(Usage, stderr);
    return 2;
  }
  const std::string clipPath(args[0]);
  const std::optional<int> rows = Integer(args[1], 1, 99);
  if (!rows)
    return Fail("ROWS must be a number of verses from 1 to 99, not \"" + std::string(args[1]) +
                "\"");
  std::optional<int> chapter;
  if (args.size() == 5) {
    chapter = Integer(args[4], 0, ChapterCount - 1);
    if (!chapter)
      return Fail("CHAPTER must be a chapter number from 0 to " + std::to_string(ChapterCount - 1) +
                  ", not \"" + std::string(args[4]) + "\"");
    // Checked before the clip is read, so a wrong count costs no decoding.
    if (*rows != Figures[std::size_t(*chapter)].verseRows)
      return Fail("chapter " + std::to_string(*chapter) + "'s verse picture has " +
                  std::to_string(Figures[std::size_t(*chapter)].verseRows) + " rows, not " +
                  std::to_string(*rows));
  }
  try {
    const std::vector<std::uint8_t> clip = ReadFileBounded(clipPath, LargestToolInput);
    Alignment alignment;
    // Any std::exception from decoding or aligning ends here with the clip's path in the message.
    try {
      alignment = AlignVerses(DecodeClip(clip).samples, *rows);
    } catch (const std::exception& error) {
      return Fail(clipPath + ": " + error.what());
    }
    Print(alignment);
    // Without --write, printing is the whole job.
    if (!chapter) return 0;
    const std::string tablePath(args[3]);
    const std::vector<std::uint8_t> table = ReadFileBounded(tablePath, LargestToolInput);
    std::string text;
    try {
      text = WithChapter({reinterpret_cast<const char*>(table.data()), table.size()}, *chapter,
                         alignment);
    } catch (const ContentError& error) {
      // Either parse in WithChapter can throw; the table is not written.
      return Fail(tablePath + ": " + error.what() + "; it is left as it was");
    }
    // Goes through a temporary file and a rename, so a failure leaves the old table as it was.
    WriteFileAtomically(tablePath,
                        {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    std::printf("wrote chapter %d's %d verse lines into %s\n", *chapter, *rows, tablePath.c_str());
  } catch (const FileError& error) {
    return Fail(error.what());
  }
  return 0;
}

}  // namespace nadrasil::tools
