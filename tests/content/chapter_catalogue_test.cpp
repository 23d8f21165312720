// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/chapter_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace nadrasil {
namespace {

std::string NameWithNumber(std::string_view prefix, int chapter) {
  return std::string(prefix) + (chapter == 0 ? "" : std::to_string(chapter));
}

TEST(ChapterCatalogue, HoldsTwentyTwoEntriesNamedByTheirNumber) {
  ASSERT_EQ(Catalogue().size(), 22u);
  for (int n = 0; n < ChapterCount; ++n) {
    const ChapterEntry* entry = EntryAt(n);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, &Catalogue()[n]);
    EXPECT_EQ(entry->Number, n);
    EXPECT_EQ(entry->WindowName, NameWithNumber("frmOptions", n));
    EXPECT_EQ(entry->HotspotName, NameWithNumber("mnuViewOptions", n));
    EXPECT_EQ(entry->Layout,
              n == 0 ? ChapterLayout::IntroductionLayout : ChapterLayout::StandardLayout);
  }
}

TEST(ChapterCatalogue, GivesNoEntryOutsideZeroToTwentyOne) {
  for (int n : {-1, 22, 100, -2147483647 - 1, 2147483647}) EXPECT_EQ(EntryAt(n), nullptr) << n;
}

TEST(ChapterCatalogue, NamesAndTitlesAreUnique) {
  std::set<std::string_view> windows, hotspots;
  std::set<std::u16string_view> titles;
  for (const ChapterEntry& entry : Catalogue()) {
    windows.insert(entry.WindowName);
    hotspots.insert(entry.HotspotName);
    titles.insert(entry.Title);
  }
  EXPECT_EQ(windows.size(), 22u);
  EXPECT_EQ(hotspots.size(), 22u);
  EXPECT_EQ(titles.size(), 22u);
}

TEST(ChapterCatalogue, TitlesKeepTheirTrailingSpaceAndDiacritics) {
  EXPECT_EQ(EntryAt(0)->Title, u"المقدمة");
  EXPECT_EQ(EntryAt(1)->Title, u"حكم التكبير ");
  EXPECT_EQ(EntryAt(21)->Title, u"الخاتمة");
  for (int n = 1; n <= 20; ++n) {
    const std::u16string_view title = EntryAt(n)->Title;
    EXPECT_TRUE(title.starts_with(u"حكم ")) << n;
    EXPECT_TRUE(title.ends_with(u" ") && !title.ends_with(u"  ")) << n;
  }
  for (const ChapterEntry& entry : Catalogue()) {
    EXPECT_FALSE(entry.Title.starts_with(u" ")) << entry.Number;
    EXPECT_EQ(entry.Title.find(u"  "), std::u16string_view::npos) << entry.Number;
    EXPECT_GE(entry.Title.size(), 7u);
    EXPECT_LE(entry.Title.size(), 45u);
  }
  EXPECT_TRUE(EntryAt(4)->Title.ends_with(u"\u0650 "));                      // kasra
  EXPECT_EQ(EntryAt(13)->Title, u"حكم عوجا\u064B قيما\u064B ");              // two fathatan
  EXPECT_NE(EntryAt(16)->Title.find(u'\u064D'), std::u16string_view::npos);  // kasratan
  EXPECT_NE(EntryAt(17)->Title.find(u'\u064D'), std::u16string_view::npos);
  EXPECT_NE(EntryAt(5)->Title.find(u"ف\u0649 "), std::u16string_view::npos);  // alef maksura
  EXPECT_NE(EntryAt(18)->Title.find(u"ف\u0649 "), std::u16string_view::npos);
}

struct SizeCase {
  int width, height;
  std::set<int> chapters;
};

TEST(ChapterCatalogue, UsesExactlyTheFourClientSizes) {
  const SizeCase cases[] = {
      {8760, 6480, {0, 2, 4, 5, 6, 7, 9, 12, 13, 14, 15}},
      {8745, 6480, {1, 10, 11, 18, 19, 20}},
      {8760, 6465, {3, 8, 16, 17}},
      {8745, 6465, {21}},
  };
  for (const SizeCase& size : cases)
    for (int n : size.chapters) {
      EXPECT_EQ(EntryAt(n)->ClientWidth, size.width) << n;
      EXPECT_EQ(EntryAt(n)->ClientHeight, size.height) << n;
    }
}

TEST(ChapterCatalogue, InksFormThreeSchemes) {
  for (const ChapterEntry& entry : Catalogue()) {
    const int n = entry.Number;
    EXPECT_EQ(entry.CaptionInk, n == 4 ? InkDeep : InkSoft) << n;
    EXPECT_EQ(entry.TextInk, n <= 5 ? InkDeep : InkSoft) << n;
  }
  EXPECT_EQ(InkDeep, (Rgb{96, 86, 60}));
  EXPECT_EQ(InkSoft, (Rgb{101, 90, 63}));
}

}  // namespace
}  // namespace nadrasil
