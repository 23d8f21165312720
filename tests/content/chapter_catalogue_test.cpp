// SPDX-License-Identifier: GPL-3.0-or-later
// The chapter catalogue against what the book's design says of it: the rules every entry follows
// and the figures it gives for particular chapters. What the entries do in the chapter windows is
// the chapter window's tests' business.
#include "content/chapter_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace nadrasil {
namespace {

constexpr Rgb Deep{96, 86, 60}, Soft{101, 90, 63};

TEST(ChapterCatalogue, EntryNIsChapterNAndNothingLiesOutsideZeroToTwentyOne) {
  for (int n = 0; n < 22; ++n) {
    const ChapterEntry* entry = EntryAt(n);
    ASSERT_NE(entry, nullptr) << n;
    EXPECT_EQ(entry->Number, n);
    EXPECT_EQ(entry, &Catalogue()[std::size_t(n)]);
  }
  for (int n : {-1, 22, 100, -2147483647 - 1, 2147483647}) EXPECT_EQ(EntryAt(n), nullptr) << n;
}

// The window and hotspot names, written out for the chapters whose digits could be confused:
// the bare name, one digit, the first two-digit number, and the last.
TEST(ChapterCatalogue, NamesAreTheBareNameForChapterZeroAndTheNameAndNumberAfter) {
  const struct {
    int chapter;
    const char* window;
    const char* hotspot;
  } names[] = {{0, "frmOptions", "mnuViewOptions"},
               {1, "frmOptions1", "mnuViewOptions1"},
               {9, "frmOptions9", "mnuViewOptions9"},
               {10, "frmOptions10", "mnuViewOptions10"},
               {21, "frmOptions21", "mnuViewOptions21"}};
  for (const auto& name : names) {
    EXPECT_EQ(EntryAt(name.chapter)->WindowName, name.window);
    EXPECT_EQ(EntryAt(name.chapter)->HotspotName, name.hotspot);
  }
}

TEST(ChapterCatalogue, NoTwoEntriesShareANameOrATitle) {
  std::set<std::string_view> windows, hotspots;
  std::set<std::u16string_view> titles;
  for (const ChapterEntry& entry : Catalogue()) {
    EXPECT_TRUE(windows.insert(entry.WindowName).second) << entry.WindowName;
    EXPECT_TRUE(hotspots.insert(entry.HotspotName).second) << entry.HotspotName;
    EXPECT_TRUE(titles.insert(entry.Title).second) << "title of chapter " << entry.Number;
  }
}

// The titles hold Arabic letters and diacritics, parted by single spaces; chapters 1 to 20 end in
// one space that belongs to the title, chapters 0 and 21 in none.
TEST(ChapterCatalogue, TitlesAreArabicWithTheirOwnTrailingSpace) {
  for (const ChapterEntry& entry : Catalogue()) {
    SCOPED_TRACE(entry.Number);
    const std::u16string_view title = entry.Title;
    EXPECT_GE(title.size(), 7u);
    EXPECT_LE(title.size(), 45u);
    EXPECT_EQ(title.ends_with(u' '), entry.Number >= 1 && entry.Number <= 20);
    EXPECT_FALSE(title.starts_with(u' '));
    EXPECT_EQ(title.find(u"  "), std::u16string_view::npos);
    for (char16_t c : title) EXPECT_TRUE(c == u' ' || (c >= u'\u0621' && c <= u'\u0652')) << +c;
  }
  EXPECT_TRUE(EntryAt(0)->Title == u"المقدمة");
  EXPECT_TRUE(EntryAt(1)->Title == u"حكم التكبير ");
  EXPECT_TRUE(EntryAt(21)->Title == u"الخاتمة");
  // Chapter 4 ends on a kasra; chapters 5 and 18 write "فى" with alef maksura, not yeh.
  EXPECT_TRUE(EntryAt(4)->Title.ends_with(u"\u0627\u0621\u0650 "));
  for (int n : {5, 18})
    EXPECT_NE(EntryAt(n)->Title.find(u"\u0641\u0649 "), std::u16string_view::npos) << n;
}

// Only the introduction has one frame.
TEST(ChapterCatalogue, OnlyChapterZeroIsLaidOutAsTheIntroduction) {
  for (const ChapterEntry& entry : Catalogue())
    EXPECT_EQ(entry.Layout == ChapterLayout::IntroductionLayout, entry.Number == 0) << entry.Number;
}

// Three ink schemes: soft captions with deep text in chapters 0 to 3 and 5, deep both in chapter
// 4 alone, soft both from chapter 6 on.
TEST(ChapterCatalogue, CaptionsAreDeepInChapterFourAloneAndTextDeepUpToChapterFive) {
  for (const ChapterEntry& entry : Catalogue()) {
    SCOPED_TRACE(entry.Number);
    EXPECT_EQ(entry.CaptionInk, entry.Number == 4 ? Deep : Soft);
    EXPECT_EQ(entry.TextInk, entry.Number <= 5 ? Deep : Soft);
  }
}

// Each entry has its own size, one of four.
TEST(ChapterCatalogue, ClientSizesOfParticularChapters) {
  const struct {
    int chapter, width, height;
  } sizes[] = {{0, 8760, 6480}, {1, 8745, 6480},  {2, 8760, 6480},
               {3, 8760, 6465}, {20, 8745, 6480}, {21, 8745, 6465}};
  for (const auto& size : sizes) {
    EXPECT_EQ(EntryAt(size.chapter)->ClientWidth, size.width) << size.chapter;
    EXPECT_EQ(EntryAt(size.chapter)->ClientHeight, size.height) << size.chapter;
  }
  for (const ChapterEntry& entry : Catalogue()) {
    EXPECT_TRUE(entry.ClientWidth == 8745 || entry.ClientWidth == 8760) << entry.Number;
    EXPECT_TRUE(entry.ClientHeight == 6465 || entry.ClientHeight == 6480) << entry.Number;
  }
}

}  // namespace
}  // namespace nadrasil
