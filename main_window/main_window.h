// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "audio/audio_input.h"
#include "audio/audio_output.h"
#include "chapter_window/chapter_window.h"
#include "content/book_place.h"
#include "content/content_store.h"
#include "content/hotspot_table.h"
#include "main_window/hotspot_neighbours.h"
#include "qt_support/window_actions.h"

namespace nadrasil {

class Hotspot;

// Form1, the table of contents: the main art with the hotspots over its painted buttons. Clicking
// a chapter's hotspot opens that chapter's window modally over this one; the exit hotspot ends
// the program. The keyboard does the same: Tab, Shift+Tab, the arrows, Home and End move the
// focus over the hotspots as the buttons are painted, Enter or Space activates the focused one;
// the focus is marked only once the keyboard has moved it, and a click hides the mark again.
// Ctrl+F opens the search window, F1 the guide.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  MainWindow(const ContentStore& store, AudioOutput& output, AudioInput& input);
  ~MainWindow() override;

  // Opens the search window and the chapter chosen there, if any.
  void Search();

  static std::span<const WindowAction<MainWindow>> Actions();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void Perform(const HotspotEntry& hotspot);
  void OpenChapter(const BookPlace& place);
  void ShowFocusMark(bool show);
  void FocusHotspot(std::size_t index);
  void MoveFocus(ArrowKey arrow);
  void ActivateFocused();
  std::optional<std::size_t> FocusedHotspot() const;
  static bool NameHasFocus(const MainWindow& window);

  std::vector<Hotspot*> hotspots_;  // in the table's order, which is the reading order
  bool focusMarkShown_ = false;

  const ContentStore& store_;
  AudioOutput& output_;
  AudioInput& input_;
  QImage art_;  // decoded when the window is made, so that a broken picture shows at once
  std::array<std::unique_ptr<ChapterWindow>, ChapterCount> slots_;
};

}  // namespace nadrasil
