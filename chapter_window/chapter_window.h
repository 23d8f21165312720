// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QWidget>
#include <memory>

#include "audio/audio_output.h"
#include "content/content_store.h"

namespace nadrasil {

class ChapterDialog;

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
  // button and shows it modally over the owner. Returns when the window has closed. A number
  // outside 0..21 shows nothing.
  void Open(int chapter, QWidget* owner);

  // The window while it is open, else nullptr.
  QWidget* Window() const;

 private:
  const ContentStore& store_;
  AudioOutput& output_;
  std::unique_ptr<ChapterDialog> window_;
  // The frame the window manager put around this chapter's window when it last showed: the next
  // opening is placed with it at once, before the real frame is known.
  QMargins lastFrame_;
};

}  // namespace nadrasil
