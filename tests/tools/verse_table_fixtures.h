// SPDX-License-Identifier: GPL-3.0-or-later
// A verse table that fits the fixture clips (tests/tools/clip_fixtures.h): each chapter's clip
// cut into as many equal verses as its picture has rows, a short gap between them. The fixture
// clips fall silent after their first fifth of a second, so every boundary lies in a pause.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/clip_format.h"
#include "content/verse_table.h"
#include "tools/asset_check/chapter_figures.h"

namespace nadrasil::tools::testing {

inline std::vector<VerseLine> FixtureVerseLines() {
  constexpr std::uint32_t HalfGap = 400;
  std::vector<VerseLine> lines;
  for (const ChapterFigures& figures : Figures) {
    const std::uint32_t share =
        std::uint32_t(figures.clipBlocks) * ClipBlockSamples / std::uint32_t(figures.verseRows);
    for (int row = 1; row <= figures.verseRows; ++row)
      lines.push_back({figures.chapter, row, std::uint32_t(row - 1) * share + HalfGap,
                       std::uint32_t(row) * share - HalfGap, u"\u0628", u""});
  }
  return lines;
}

inline std::vector<std::uint8_t> FixtureVerseTable(
    const std::vector<VerseLine>& lines = FixtureVerseLines()) {
  const std::string text = FormatVerseTable(lines);
  return {text.begin(), text.end()};
}

}  // namespace nadrasil::tools::testing
