// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>
#include <variant>

#include "content/book_place.h"
#include "content/twips.h"

namespace nadrasil {

// A click on the exit hotspot: the program ends.
struct EndProgram {
  friend bool operator==(EndProgram, EndProgram) = default;
};

// What a click on a hotspot does: open a chapter's window, or end the program.
using HotspotAction = std::variant<BookPlace, EndProgram>;

// One clickable rectangle over the painted table of contents, in twips from the client area's
// top-left corner.
struct HotspotEntry {
  std::string_view name;
  TwipsRect rect;
  HotspotAction action;
};

// The word painted on the exit hotspot's button, under the chapter buttons.
inline constexpr std::u16string_view ExitWord = u"خروج";

// The main window's client area on opening, in twips from the screen's top-left corner; the
// hotspots lie within it.
inline constexpr TwipsRect MainClientOnOpening{1650, 1020, 8580, 6705};

inline constexpr int HotspotCount = 23;

using HotspotTable = std::array<HotspotEntry, HotspotCount>;

// The main window's hotspots; no two overlap.
const HotspotTable& Hotspots();

}  // namespace nadrasil
