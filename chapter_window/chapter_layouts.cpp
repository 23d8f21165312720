// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/chapter_layouts.h"

#include <array>

namespace nadrasil {
namespace {

using enum ControlRole;

// These Arabic strings are shown as captions or given to assistive technology as names;
// CommentaryCaption does both, captioning the commentary frame in the standard arrangement and
// naming the commentary box, which has no caption of its own.
constexpr std::u16string_view VerseCaption = u"المتن";
constexpr std::u16string_view CommentaryCaption = u"الشرح";
constexpr std::u16string_view BackCaption = u"رجوع";
constexpr std::u16string_view VerseImageName = u"أبيات المتن";
constexpr std::u16string_view RecitationName = u"تلاوة الأبيات";

// Verse frame above a commentary frame; the commentary frame's top edge overlaps the verse
// frame's bottom edge by one pixel row.
constexpr std::array<ControlPlacement, 7> Standard{{
    {VerseFrame, "Frame1", "", {120, 0, 8535, 2775}, VerseCaption},
    {CommentaryFrame, "Frame2", "", {120, 2760, 8535, 3135}, CommentaryCaption},
    {VerseImage, "Image1", "Frame1", {120, 240, 8310, 2430}, {}},
    {CommentaryBox, "Text2", "Frame2", {120, 240, 8295, 2775}, {}},
    {RecitationBox, "Shape2", "", {120, 6000, 615, 375}, {}},
    {RecitationControl, "OLE1", "", {360, 6120, 135, 135}, {}},
    {BackButton, "cmdCancel", "", {3720, 6000, 1335, 375}, BackCaption},
}};

// One frame holding the commentary above the verse picture.
constexpr std::array<ControlPlacement, 6> Introduction{{
    {VerseFrame, "Frame1", "", {120, 0, 8535, 5895}, VerseCaption},
    {CommentaryBox, "Text1", "Frame1", {120, 240, 8295, 2895}, {}},
    {VerseImage, "Image1", "Frame1", {120, 3240, 8310, 2430}, {}},
    {RecitationBox, "Shape1", "", {120, 6000, 615, 375}, {}},
    {RecitationControl, "OLE1", "", {360, 6120, 135, 135}, {}},
    {BackButton, "cmdCancel", "", {3720, 6000, 1335, 375}, BackCaption},
}};

// The frames, the verse picture and the recitation box are left out, so Tab never stops on them;
// the back button comes first and so takes the focus when the window opens.
constexpr std::array<ControlRole, 3> TabOrder{BackButton, CommentaryBox, RecitationControl};

}  // namespace

// A caption always wins. In both tables only the frames and the back button carry one, so the
// switch is reached for the picture, the commentary box and the recitation control, and for the
// recitation box, which falls through to an empty name.
std::u16string_view AccessibleNameOf(const ControlPlacement& placement) {
  if (!placement.caption.empty()) return placement.caption;
  switch (placement.role) {
    case VerseImage:
      return VerseImageName;
    case CommentaryBox:
      return CommentaryCaption;
    case RecitationControl:
      return RecitationName;
    case VerseFrame:
    case CommentaryFrame:
    case RecitationBox:
    case BackButton:
      break;
  }
  return {};
}

// The trailing empty span is reached only for a value outside the enumeration, such as an integer
// cast to ChapterLayout.
std::span<const ControlPlacement> ControlsOf(ChapterLayout layout) {
  switch (layout) {
    case ChapterLayout::IntroductionLayout:
      return Introduction;
    case ChapterLayout::StandardLayout:
      return Standard;
  }
  return {};
}

// Like the spans from ControlsOf, this one views a namespace-scope constant array, so it stays
// valid for the whole run.
std::span<const ControlRole> FocusOrder() { return TabOrder; }

}  // namespace nadrasil
