// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string_view>

#include "content/chapter_catalogue.h"
#include "content/twips.h"

namespace nadrasil {

enum class ControlRole {
  VerseFrame,
  CommentaryFrame,
  VerseImage,
  CommentaryBox,
  RecitationBox,
  RecitationControl,
  BackButton,
};

// One control of a chapter window's arrangement. A container is named by its control's name;
// an empty name is the window's client area. Containers come before what they hold.
struct ControlPlacement {
  ControlRole role;
  std::string_view name;
  std::string_view container;
  TwipsRect rect;
  std::u16string_view caption;  // frames and the back button only
};

// What assistive technology calls a control: its caption, or for a control without one what it
// shows. Empty for the recitation box, which is only drawn.
std::u16string_view AccessibleNameOf(const ControlPlacement& placement);

// The controls of an arrangement, containers first.
std::span<const ControlPlacement> ControlsOf(ChapterLayout layout);

// The roles that take the focus, in Tab order; the first one has the focus on opening.
std::span<const ControlRole> FocusOrder();

}  // namespace nadrasil
