// SPDX-License-Identifier: GPL-3.0-or-later
// The chapter window's table of actions: every key of the window but the recitation square's,
// which has its own table with its menu (recitation_actions.cpp).
#include <QWidget>

#include "chapter_window/chapter_dialog.h"
#include "chapter_window/commentary_box.h"
#include "shared_windows/guide_window.h"
#include "shared_windows/search_window.h"

namespace nadrasil {

std::span<const WindowAction<ChapterDialog>> ChapterDialog::Actions() {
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
  };
  return Rows;
}

}  // namespace nadrasil
