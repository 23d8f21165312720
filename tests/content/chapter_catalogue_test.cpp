// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/chapter_catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace nadrasil {
namespace {

// The book's chapters as the table of contents of its design lists them.
struct Chapter {
  int number;
  std::u16string_view title;  // trailing spaces belong to the title
  int clientWidth, clientHeight;
  Rgb captionInk, textInk;
};

constexpr Rgb Deep{96, 86, 60}, Soft{101, 90, 63};

// clang-format off
constexpr Chapter Book[] = {
    {0, u"المقدمة", 8760, 6480, Soft, Deep},
    {1, u"حكم التكبير ", 8745, 6480, Soft, Deep},
    {2, u"حكم المد المنفصل والمد المتصل ", 8760, 6480, Soft, Deep},
    {3, u"حكم الساكن قبل الهمز ", 8760, 6465, Soft, Deep},
    {4, u"حكم النون الساكنة والتنوين عند اللام والراءِ ", 8760, 6480, Deep, Deep},
    {5, u"حكم و يبصط وفى الخلق بصطة ", 8760, 6480, Soft, Deep},
    {6, u"حكم المصيطرون ", 8760, 6480, Soft, Soft},
    {7, u"حكم بمصيطر ", 8760, 6480, Soft, Soft},
    {8, u"حكم باب الذكرين ", 8760, 6465, Soft, Soft},
    {9, u"حكم يلهث ذلك ", 8760, 6480, Soft, Soft},
    {10, u"حكم اركب معنا ", 8745, 6480, Soft, Soft},
    {11, u"حكم يس و القران و ن و القلم ", 8745, 6480, Soft, Soft},
    {12, u"حكم لا تأمنا بيوسف ", 8760, 6480, Soft, Soft},
    {13, u"حكم عوجاً قيماً ", 8760, 6480, Soft, Soft},
    {14, u"حكم مرقدنا هذا ", 8760, 6480, Soft, Soft},
    {15, u"حكم من راق و بل ران ", 8760, 6480, Soft, Soft},
    {16, u"حكم ياء عينٍ بمريم و الشورى ", 8760, 6465, Soft, Soft},
    {17, u"حكم راء فرقٍ ", 8760, 6465, Soft, Soft},
    {18, u"حكم فما ءاتان فى الوقف ", 8745, 6480, Soft, Soft},
    {19, u"حكم ضاد ضعف وضعفا بالروم ", 8745, 6480, Soft, Soft},
    {20, u"حكم سلاسلا بالأبرار وقفا ", 8745, 6480, Soft, Soft},
    {21, u"الخاتمة", 8745, 6465, Soft, Soft},
};
// clang-format on

// Chapter 0 bears the bare name, every other one the name followed by its number.
std::string NameWithNumber(std::string_view prefix, int chapter) {
  return std::string(prefix) + (chapter == 0 ? "" : std::to_string(chapter));
}

TEST(ChapterCatalogue, HoldsEveryChapterOfTheBookAtItsNumber) {
  ASSERT_EQ(Catalogue().size(), std::size(Book));
  for (const Chapter& chapter : Book) {
    const int n = chapter.number;
    SCOPED_TRACE("chapter " + std::to_string(n));
    const ChapterEntry* entry = EntryAt(n);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, &Catalogue()[n]);
    EXPECT_EQ(entry->Number, n);
    EXPECT_EQ(entry->WindowName, NameWithNumber("frmOptions", n));
    EXPECT_EQ(entry->HotspotName, NameWithNumber("mnuViewOptions", n));
    EXPECT_TRUE(entry->Title == chapter.title) << "title differs";
    EXPECT_EQ(entry->ClientWidth, chapter.clientWidth);
    EXPECT_EQ(entry->ClientHeight, chapter.clientHeight);
    EXPECT_EQ(entry->Layout,
              n == 0 ? ChapterLayout::IntroductionLayout : ChapterLayout::StandardLayout);
    EXPECT_EQ(entry->CaptionInk, chapter.captionInk);
    EXPECT_EQ(entry->TextInk, chapter.textInk);
  }
}

TEST(ChapterCatalogue, GivesNoEntryOutsideZeroToTwentyOne) {
  for (int n : {-1, 22, 100, -2147483647 - 1, 2147483647}) EXPECT_EQ(EntryAt(n), nullptr) << n;
}

}  // namespace
}  // namespace nadrasil
