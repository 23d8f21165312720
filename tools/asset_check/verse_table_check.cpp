// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <span>
#include <string>

#include "content/clip_format.h"
#include "content/content_error.h"
#include "content/verse_table.h"
#include "tools/asset_check/asset_check.h"
#include "tools/asset_check/chapter_figures.h"
#include "tools/verse_align/loudness.h"

namespace nadrasil::tools {
namespace {

// The prefix for every message; for example, Place(2, 5) gives "chapter 2 row 5: ".
std::string Place(int chapter, int row) {
  return "chapter " + std::to_string(chapter) + " row " + std::to_string(row) + ": ";
}

// Rounded down to the millisecond, so that a verse one sample short of the shortest length does
// not read as that length.
std::string Seconds(std::uint32_t samples) {
  // Widened to 64 bits before multiplying so the product cannot overflow. Integer division then
  // rounds down.
  const std::uint64_t milliseconds = std::uint64_t(samples) * 1000 / ClipSampleRate;
  char text[32];
  // Whole seconds plus three-digit milliseconds, so 1234 ms prints as "1.234 s".
  std::snprintf(text, sizeof text, "%llu.%03llu s",
                static_cast<unsigned long long>(milliseconds / 1000),
                static_cast<unsigned long long>(milliseconds % 1000));
  return text;
}

// The rules of one chapter's lines, in row order; `recitation` is empty when the sound rules
// are left out.
void CheckChapter(int chapter, const std::vector<VerseLine>& lines,
                  std::span<const std::int16_t> recitation, Violations& violations) {
  // Indexed without a bounds check; CheckVerseTable passes only 0 to ChapterCount - 1.
  const int rows = Figures[std::size_t(chapter)].verseRows;
  const std::uint32_t clipSamples =
      std::uint32_t(Figures[std::size_t(chapter)].clipBlocks) * ClipBlockSamples;
  // Reports the rows above the table's line count. For example, with 10 rows and 8 lines it
  // reports rows 9 and 10.
  for (int row = int(lines.size()) + 1; row <= rows; ++row)
    violations.push_back(Place(chapter, row) + "is missing; the verse picture has " +
                         std::to_string(rows) + " rows, each a verse line of the table");
  for (const VerseLine& line : lines) {
    const std::string place = Place(chapter, line.row);
    // Excess rows are reported once and left out of the sample checks.
    if (line.row > rows) {
      violations.push_back(place + "is one row too many; the verse picture has " +
                           std::to_string(rows) + " rows");
      continue;
    }
    if (line.lastSample >= clipSamples)
      violations.push_back(place + "ends at sample " + std::to_string(line.lastSample) +
                           ", past the recitation's end (it has " + std::to_string(clipSamples) +
                           " samples)");
    // Both ends count, hence the +1: samples 100 to 199 last 100 samples.
    const std::uint64_t length = std::uint64_t(line.lastSample) - line.firstSample + 1;
    if (length < ShortestVerseSamples)
      violations.push_back(place + "lasts " + Seconds(std::uint32_t(length)) +
                           ", too short for a verse (at least " + Seconds(ShortestVerseSamples) +
                           ")");
  }
  // Built even when `recitation` is empty. It is never queried in that case, because the loop
  // skips the pause check.
  const Loudness loudness(recitation);
  // Pairs each line with the previous one and stops at the first row beyond the picture.
  for (std::size_t i = 1; i < lines.size() && lines[i].row <= rows; ++i) {
    const VerseLine &before = lines[i - 1], &after = lines[i];
    const std::string place = Place(chapter, after.row);
    if (after.firstSample <= before.lastSample) {
      violations.push_back(place + "starts at sample " + std::to_string(after.firstSample) +
                           ", inside row " + std::to_string(before.row) +
                           "'s span (which ends at " + std::to_string(before.lastSample) +
                           "); the spans follow one another without overlapping");
      continue;
    }
    // With no sound, or when the next verse starts past its end, there is nothing to listen to.
    if (recitation.empty() || after.firstSample >= recitation.size()) continue;
    // The boundary is the middle of the gap between the two verses; the recitation must be
    // quiet there, for a little while on either side.
    const std::size_t middle = (std::size_t(before.lastSample) + after.firstSample) / 2;
    // For example, verses ending at 1000 and starting at 2000 put the midpoint at 1500.
    // BoundaryPauseFrames frames on each side of its frame must be quiet.
    const int frame = Loudness::FrameOf(middle);
    if (!loudness.AllQuiet(frame - BoundaryPauseFrames, frame + BoundaryPauseFrames))
      violations.push_back(place + "the boundary before it, at " + Seconds(std::uint32_t(middle)) +
                           ", is not in a pause of the recitation");
  }
}

}  // namespace

// A parse failure becomes a single violation carrying the parser's message. A null `recitations`
// passes empty spans, which leaves the sound rules out.
Violations CheckVerseTable(Bytes table, const Recitations* recitations) {
  std::vector<VerseLine> lines;
  try {
    lines = ParseVerseTable({reinterpret_cast<const char*>(table.data()), table.size()});
  } catch (const ContentError& error) {
    return {error.what()};
  }
  Violations violations;
  // Every chapter is checked, even one with no lines, so a chapter absent from the table has each
  // of its rows reported missing.
  for (int chapter = 0; chapter < ChapterCount; ++chapter) {
    std::vector<VerseLine> own;
    for (const VerseLine& line : lines)
      if (line.chapter == chapter) own.push_back(line);
    CheckChapter(chapter, own,
                 recitations ? std::span<const std::int16_t>((*recitations)[std::size_t(chapter)])
                             : std::span<const std::int16_t>(),
                 violations);
  }
  return violations;
}

}  // namespace nadrasil::tools
