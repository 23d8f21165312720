// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/chapter_window.h"

#include <QPixmapCache>

#include "chapter_window/chapter_dialog.h"

namespace nadrasil {

ChapterWindow::ChapterWindow(const ContentStore& store, AudioOutput& output, AudioInput& input)
    : store_(store), output_(output), input_(input) {}

ChapterWindow::~ChapterWindow() = default;

std::optional<BookPlace> ChapterWindow::Open(const BookPlace& place, QWidget* owner) {
  window_ = std::make_unique<ChapterDialog>(place, store_, output_, input_, lastFrame_, owner);
  window_->KeepPracticeChoiceIn(lastChoice_);
  window_->Centre();
  if (place.Within()) {
    window_->ShowOnOpening(*place.Within());
  } else {
    window_->FirstInFocusOrder()->setFocus();
  }
  window_->exec();
  const std::optional<BookPlace> request = window_->Request();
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
