// SPDX-License-Identifier: GPL-3.0-or-later
// The chapter window's table of actions: every key of the window and, for a row with menu text,
// its entry in a menu. A verb of the recitation square belongs here as a row on the square
// (`.on`) with its menu text, keys, what it does and when it can be done; WindowActions makes
// its shortcut and fills a menu with the entries.
#include <QWidget>

#include "chapter_window/chapter_dialog.h"
#include "chapter_window/commentary_box.h"
#include "shared_windows/guide_window.h"
#include "shared_windows/search_window.h"

namespace nadrasil {

std::span<const WindowAction<ChapterDialog>> ChapterDialog::Actions() {
  static constexpr QWidget* (*RecitationSquare)(const ChapterDialog&) =
      [](const ChapterDialog& window) { return window.Control(ControlRole::RecitationControl); };
  static constexpr WindowAction<ChapterDialog> Rows[] = {
      // Arabic reads right to left, so the left arrow goes on to the next chapter.
      {.keys = {Qt::ControlModifier | Qt::Key_PageDown, Qt::AltModifier | Qt::Key_Left},
       .run = [](ChapterDialog& window) { window.GoToNeighbour(+1); },
       .enabled =
           [](const ChapterDialog& window) { return window.chapter_.Neighbour(+1).has_value(); }},
      {.keys = {Qt::ControlModifier | Qt::Key_PageUp, Qt::AltModifier | Qt::Key_Right},
       .run = [](ChapterDialog& window) { window.GoToNeighbour(-1); },
       .enabled =
           [](const ChapterDialog& window) { return window.chapter_.Neighbour(-1).has_value(); }},
      {.keys = {Qt::ControlModifier | Qt::Key_T},
       .run = [](ChapterDialog& window) { window.Practise(std::nullopt); },
       .enabled = [](const ChapterDialog& window) { return !window.Practice().Verses().empty(); }},
      SearchAction<ChapterDialog>,
      GuideAction<ChapterDialog>,
      DialogCancelKey<ChapterDialog>,
      // The commentary box's own: Ctrl with plus, minus or 0 steps its text size.
      {.keys = {Qt::ControlModifier | Qt::Key_Plus, Qt::ControlModifier | Qt::Key_Minus,
                Qt::ControlModifier | Qt::Key_0},
       .on = [](const ChapterDialog& window) -> QWidget* { return window.Commentary(); }},
      // The recitation square's own: Enter plays the chapter, Space pauses and resumes (at rest
      // plays), a digit plays that verse, the menu key or Shift+F10 opens its menu.
      {.keys = {Qt::Key_Return, Qt::Key_Enter}, .on = RecitationSquare},
      {.keys = {Qt::Key_Space}, .on = RecitationSquare},
      // Hiding and revealing the verses, and testing oneself (cover_verbs.cpp): T, H, N, V, A and
      // C, or the Arabic letters on the same keys.
      {.keys = {Qt::Key_T, Qt::Key_H, Qt::Key_N, Qt::Key_V, Qt::Key_A}, .on = RecitationSquare},
      {.keys = {Qt::Key_C}, .on = RecitationSquare},
      // Reciting to the program (recite to me): R, or the Arabic letter on the same key.
      {.keys = {Qt::Key_R}, .on = RecitationSquare},
      {.keys = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5}, .on = RecitationSquare},
      {.keys = {Qt::Key_Menu, Qt::ShiftModifier | Qt::Key_F10}, .on = RecitationSquare},
  };
  return Rows;
}

}  // namespace nadrasil
