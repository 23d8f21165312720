// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <memory>

#include "audio/audio_output.h"
#include "chapter_window/chapter_window.h"
#include "content/content_store.h"
#include "main_window/hotspot_table.h"

namespace nadrasil {

// Form1, the table of contents: the main art with the hotspots over its painted buttons. Clicking
// a chapter's hotspot opens that chapter's window modally over this one; the exit hotspot ends
// the program.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  MainWindow(const ContentStore& store, AudioOutput& output);
  ~MainWindow() override;

  // The chapter window object of a chapter, or nullptr before its hotspot was first clicked.
  const ChapterWindow* ChapterSlot(int chapter) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Perform(const HotspotEntry& hotspot);
  void OpenChapter(int chapter);

  const ContentStore& store_;
  AudioOutput& output_;
  QImage art_;  // decoded when the window is made, so that a broken picture shows at once
  std::array<std::unique_ptr<ChapterWindow>, ChapterCount> slots_;
};

}  // namespace nadrasil
