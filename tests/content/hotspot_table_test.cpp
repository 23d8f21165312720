// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/hotspot_table.h"

#include <gtest/gtest.h>

#include <set>
#include <variant>

#include "content/chapter_catalogue.h"

namespace nadrasil {
namespace {

// Right and bottom edges are exclusive, so rectangles that only share an edge do not overlap.
bool Overlap(const TwipsRect& a, const TwipsRect& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

// Hotspots whose action is a BookPlace are chapter links. Each must open a whole chapter under its
// catalogue name, and the set's size shows every chapter has at least one.
TEST(HotspotTable, EachChapterHotspotBearsItsCatalogueNameAndOpensThatWholeChapter) {
  std::set<int> chapters;
  for (const HotspotEntry& hotspot : Hotspots()) {
    const auto* chapter = std::get_if<BookPlace>(&hotspot.action);
    if (!chapter) continue;
    EXPECT_EQ(hotspot.name, EntryAt(chapter->Chapter())->HotspotName);
    EXPECT_EQ(chapter->Within(), std::nullopt) << hotspot.name;
    chapters.insert(chapter->Chapter());
  }
  EXPECT_EQ(chapters.size(), static_cast<std::size_t>(ChapterCount));
}

TEST(HotspotTable, Label23AloneEndsTheProgram) {
  // Counting every EndProgram hotspot makes a second one fail even when it is also named Label23.
  int enders = 0;
  for (const HotspotEntry& hotspot : Hotspots())
    if (std::holds_alternative<EndProgram>(hotspot.action)) {
      ++enders;
      EXPECT_EQ(hotspot.name, "Label23");
    }
  EXPECT_EQ(enders, 1);
}

TEST(HotspotTable, NoTwoHotspotsOverlapAndAllLieInTheClientAreaOnOpening) {
  const HotspotTable& table = Hotspots();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const TwipsRect& r = table[i].rect;
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.left + r.width, MainClientOnOpening.width) << table[i].name;
    EXPECT_LE(r.top + r.height, MainClientOnOpening.height) << table[i].name;
    // Every figure is a whole number of pixels.
    for (int twips : {r.left, r.top, r.width, r.height}) EXPECT_EQ(twips % 15, 0) << table[i].name;
    // j starts after i, so each pair is compared once.
    for (std::size_t j = i + 1; j < table.size(); ++j)
      EXPECT_FALSE(Overlap(r, table[j].rect)) << table[i].name << " and " << table[j].name;
  }
}

TEST(HotspotTable, Label23IsCentredUnderChapter21) {
  const TwipsRect* exit = nullptr;
  const TwipsRect* last = nullptr;
  for (const HotspotEntry& hotspot : Hotspots()) {
    if (hotspot.name == "Label23") exit = &hotspot.rect;
    if (hotspot.name == "mnuViewOptions21") last = &hotspot.rect;
  }
  ASSERT_TRUE(exit && last);
  // Doubling both centres keeps the comparison in integers, so a centre that falls on a half twip
  // still compares exactly.
  EXPECT_EQ(2 * exit->left + exit->width, 2 * last->left + last->width);  // x = 4327.5
  // The exit must lie wholly below chapter 21's hotspot, and touching it is allowed.
  EXPECT_GE(exit->top, last->top + last->height);
}

}  // namespace
}  // namespace nadrasil
