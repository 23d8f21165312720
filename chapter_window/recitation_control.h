// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include "chapter_window/audio_output.h"
#include "content/content_store.h"

namespace nadrasil {

// The tiny control in a chapter window that plays the chapter's recitation.
class RecitationControl : public QWidget {
  Q_OBJECT

 public:
  RecitationControl(int chapter, const ContentStore& store, AudioOutput& output, QWidget* parent);

 private:
  int chapter_;
  const ContentStore& store_;
  AudioOutput& output_;
};

}  // namespace nadrasil
