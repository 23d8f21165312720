// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/chapter_catalogue.h"

namespace nadrasil {
namespace {

// clang-format off
constexpr ChapterCatalogue Chapters{{
    {0, "frmOptions", "mnuViewOptions", u"المقدمة", 8760, 6480, ChapterLayout::IntroductionLayout, InkSoft, InkDeep},
    {1, "frmOptions1", "mnuViewOptions1", u"حكم التكبير ", 8745, 6480, ChapterLayout::StandardLayout, InkSoft, InkDeep},
    {2, "frmOptions2", "mnuViewOptions2", u"حكم المد المنفصل والمد المتصل ", 8760, 6480, ChapterLayout::StandardLayout, InkSoft, InkDeep},
    {3, "frmOptions3", "mnuViewOptions3", u"حكم الساكن قبل الهمز ", 8760, 6465, ChapterLayout::StandardLayout, InkSoft, InkDeep},
    {4, "frmOptions4", "mnuViewOptions4", u"حكم النون الساكنة والتنوين عند اللام والراءِ ", 8760, 6480, ChapterLayout::StandardLayout, InkDeep, InkDeep},
    {5, "frmOptions5", "mnuViewOptions5", u"حكم و يبصط وفى الخلق بصطة ", 8760, 6480, ChapterLayout::StandardLayout, InkSoft, InkDeep},
    {6, "frmOptions6", "mnuViewOptions6", u"حكم المصيطرون ", 8760, 6480, ChapterLayout::StandardLayout, InkSoft, InkSoft},
    {7, "frmOptions7", "mnuViewOptions7", u"حكم بمصيطر ", 8760, 6480, ChapterLayout::StandardLayout, InkSoft, InkSoft},
    {8, "frmOptions8", "mnuViewOptions8", u"حكم باب الذكرين ", 8760, 6465, ChapterLayout::StandardLayout, InkSoft, InkSoft},
    {9, "frmOptions9", "mnuViewOptions9", u"حكم يلهث ذلك ", 8760, 6480, ChapterLayout::StandardLayout, InkSoft, InkSoft},
    {10, "frmOptions10", "mnuViewOptions10", u"حكم اركب معنا ", 8745, 6480, ChapterLayout::StandardLayout, InkSoft, InkSoft},
    {11, "frmOptions11", "mnuViewOptions11", u"حكم يس و القران و ن و القلم ", 8745, 6480, ChapterLayout::StandardLayout, InkSoft, InkSoft},
    {12, "frmOptions12", "mnuViewOptions12", u"حكم لا تأمنا بيوسف ", 8760, 6480, ChapterLayout::StandardLayout, InkSoft, InkSoft},
    {13, "frmOptions13", "mnuViewOptions13", u"حكم عوجاً قيماً ", 8760, 6480, ChapterLayout::StandardLayout, InkSoft, InkSoft},
    {14, "frmOptions14", "mnuViewOptions14", u"حكم مرقدنا هذا ", 8760, 6480, ChapterLayout::StandardLayout, InkSoft, InkSoft},
    {15, "frmOptions15", "mnuViewOptions15", u"حكم من راق و بل ران ", 8760, 6480, ChapterLayout::StandardLayout, InkSoft, InkSoft},
    {16, "frmOptions16", "mnuViewOptions16", u"حكم ياء عينٍ بمريم و الشورى ", 8760, 6465, ChapterLayout::StandardLayout, InkSoft, InkSoft},
    {17, "frmOptions17", "mnuViewOptions17", u"حكم راء فرقٍ ", 8760, 6465, ChapterLayout::StandardLayout, InkSoft, InkSoft},
    {18, "frmOptions18", "mnuViewOptions18", u"حكم فما ءاتان فى الوقف ", 8745, 6480, ChapterLayout::StandardLayout, InkSoft, InkSoft},
    {19, "frmOptions19", "mnuViewOptions19", u"حكم ضاد ضعف وضعفا بالروم ", 8745, 6480, ChapterLayout::StandardLayout, InkSoft, InkSoft},
    {20, "frmOptions20", "mnuViewOptions20", u"حكم سلاسلا بالأبرار وقفا ", 8745, 6480, ChapterLayout::StandardLayout, InkSoft, InkSoft},
    {21, "frmOptions21", "mnuViewOptions21", u"الخاتمة", 8745, 6465, ChapterLayout::StandardLayout, InkSoft, InkSoft},
}};
// clang-format on

constexpr bool NumbersMatchPositions() {
  // Compares each entry's Number with its position, so Catalogue()[n].Number is n for every
  // chapter; a row holding 3 that sits at position 2 makes this return false.
  for (int i = 0; i < ChapterCount; ++i)
    if (Chapters[i].Number != i) return false;
  // Reached only when all 22 positions hold their own number.
  return true;
}
// Runs at compile time because Chapters is constexpr, so a misnumbered or misordered row stops the
// build. It also catches a row left out: the array then fills its last positions with
// value-initialised entries, and the Number 0 of the last one fails against its position 21.
static_assert(NumbersMatchPositions());

}  // namespace

// Hands out the one static array, so this reference, and any entry reference taken from it such as
// the one BookPlace::Entry returns, stays valid for the whole run.
const ChapterCatalogue& Catalogue() { return Chapters; }

// The checked counterpart of Catalogue()[n]: -1 or 22 give nullptr, and 0 to 21 give a pointer
// into the same static array, never a copy.
const ChapterEntry* EntryAt(int chapter) {
  return IsValidChapter(chapter) ? &Chapters[chapter] : nullptr;
}

}  // namespace nadrasil
