// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QWidget>
#include <memory>
#include <optional>
#include <variant>

#include "audio/audio_output.h"
#include "chapter_window/commentary_box.h"
#include "content/content_store.h"
#include "learning/practice_plan.h"

namespace nadrasil {

class ChapterDialog;

// A verse a search found: its row in the chapter's verse picture, 1 at the top.
struct VersePlace {
  int row = 0;
};

// What a search found in a chapter: a stretch of its commentary or one of its verses.
using ChapterPlace = std::variant<CommentaryPlace, VersePlace>;

// Where the reader asked to go on leaving a chapter window, other than back to the table of
// contents: another chapter (the next, the previous, or one a search found), and maybe the place
// found in it, to show.
struct ChapterRequest {
  int chapter = 0;
  std::optional<ChapterPlace> place;
};

// The one chapter-window design. The object is cheap and holds no window while closed; each Open
// builds the chapter's window afresh, shows it modally and destroys it when it closes, so nothing
// of one opening carries over to the next.
class ChapterWindow {
 public:
  ChapterWindow(const ContentStore& store, AudioOutput& output);
  ~ChapterWindow();
  ChapterWindow(const ChapterWindow&) = delete;
  ChapterWindow& operator=(const ChapterWindow&) = delete;

  // Builds the window of the chapter, centres it on the screen, gives the focus to the back
  // button and shows it modally over the owner. Returns when the window has closed, with the
  // chapter the reader asked for on leaving it, if any. A number outside 0..21 shows nothing.
  // With a place found in the commentary, the commentary opens with it selected and in view, and
  // has the focus; with a verse, its row opens outlined on the verse picture and the recitation
  // control, which plays it, has the focus and names it.
  std::optional<ChapterRequest> Open(int chapter, QWidget* owner,
                                     std::optional<ChapterPlace> place = std::nullopt);

  // The window while it is open, else nullptr.
  QWidget* Window() const;

 private:
  const ContentStore& store_;
  AudioOutput& output_;
  std::unique_ptr<ChapterDialog> window_;
  // The frame the window manager put around this chapter's window when it last showed: the next
  // opening is placed with it at once, before the real frame is known.
  QMargins lastFrame_;
  // The passage the learner last chose to practise in this chapter, offered again next time.
  std::optional<PracticeChoice> lastChoice_;
};

}  // namespace nadrasil
