// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QWidget>
#include <memory>
#include <optional>

#include "audio/audio_input.h"
#include "audio/audio_output.h"
#include "content/book_place.h"
#include "content/content_store.h"
#include "learning/practice_plan.h"

namespace nadrasil {

class ChapterDialog;

// The one chapter-window design. The object is cheap and holds no window while closed; each Open
// builds the chapter's window afresh, shows it modally and destroys it when it closes, so nothing
// of one opening carries over to the next.
class ChapterWindow {
 public:
  ChapterWindow(const ContentStore& store, AudioOutput& output, AudioInput& input);
  ~ChapterWindow();
  ChapterWindow(const ChapterWindow&) = delete;
  ChapterWindow& operator=(const ChapterWindow&) = delete;

  // Builds the window of the place's chapter, centres it on the screen, gives the focus to the
  // back button and shows it modally over the owner. Returns when the window has closed, with the
  // place the reader asked for on leaving it, if any: another chapter (the next, the previous, or
  // one a search found), and maybe the place found in it. With a place in the commentary, the
  // commentary opens with it selected and in view, and has the focus; with a verse, its row opens
  // outlined on the verse picture and the recitation control, which plays it, has the focus and
  // names it.
  std::optional<BookPlace> Open(const BookPlace& place, QWidget* owner);

  // The window while it is open, else nullptr.
  QWidget* Window() const;

 private:
  const ContentStore& store_;
  AudioOutput& output_;
  AudioInput& input_;
  std::unique_ptr<ChapterDialog> window_;
  // The frame the window manager put around this chapter's window when it last showed: the next
  // opening is placed with it at once, before the real frame is known.
  QMargins lastFrame_;
  // The passage the learner last chose to practise in this chapter, offered again next time.
  std::optional<PracticeChoice> lastChoice_;
};

}  // namespace nadrasil
