// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/chapter_window.h"

#include <QPixmapCache>

#include "chapter_window/chapter_dialog.h"
#include "content/chapter_catalogue.h"

namespace nadrasil {

ChapterWindow::ChapterWindow(const ContentStore& store, AudioOutput& output)
    : store_(store), output_(output) {}

ChapterWindow::~ChapterWindow() = default;

std::optional<ChapterRequest> ChapterWindow::Open(int chapter, QWidget* owner,
                                                  std::optional<ChapterPlace> place) {
  const ChapterEntry* entry = EntryAt(chapter);
  if (!entry) return std::nullopt;
  window_ = std::make_unique<ChapterDialog>(*entry, store_, output_, lastFrame_, owner);
  window_->KeepPracticeChoiceIn(lastChoice_);
  window_->Centre();
  if (place) {
    window_->ShowOnOpening(*place);
  } else {
    window_->FirstInFocusOrder()->setFocus();
  }
  window_->exec();
  const std::optional<ChapterRequest> request = window_->Request();
  // Closing destroys the window and every control in it.
  window_.reset();
  // The style caches what it draws under the palette it drew with, and each window's palettes
  // are new: nothing can hit those entries again, and left in place they would take the cache's
  // whole allowance over a long sitting.
  QPixmapCache::clear();
  return request;
}

QWidget* ChapterWindow::Window() const { return window_.get(); }

}  // namespace nadrasil
