// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>

#include "content/asset_id.h"
#include "content/colours.h"

namespace nadrasil {

enum class ChapterLayout {
  IntroductionLayout,  // one frame: commentary above the verse picture
  StandardLayout,      // verse frame above a commentary frame
};

// One chapter of the book as its window needs it. Sizes are client-area sizes in twips.
struct ChapterEntry {
  int Number;
  std::string_view WindowName;
  std::string_view HotspotName;
  std::u16string_view Title;  // trailing spaces belong to the title
  int ClientWidth;
  int ClientHeight;
  ChapterLayout Layout;
  Rgb CaptionInk;
  Rgb TextInk;
};

using ChapterCatalogue = std::array<ChapterEntry, ChapterCount>;

const ChapterCatalogue& Catalogue();

// The entry of a chapter, or nullptr for a number outside 0..21.
const ChapterEntry* EntryAt(int chapter);

}  // namespace nadrasil
