// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QMargins>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "audio/audio_input.h"
#include "audio/audio_output.h"
#include "chapter_window/chapter_layouts.h"
#include "chapter_window/chapter_window.h"
#include "chapter_window/commentary_box.h"
#include "content/book_place.h"
#include "content/chapter_catalogue.h"
#include "content/content_store.h"
#include "learning/chapter_listening.h"
#include "learning/chapter_practice.h"
#include "qt_support/window_actions.h"

namespace nadrasil {

// The window of one chapter, built from its catalogue entry and the content store: a fixed-size
// tool window in Paper with the controls of the entry's arrangement. Esc, the back button and the
// close box all reject it; Ctrl+Page Down and Alt+Left leave it for the next chapter, Ctrl+Page Up
// and Alt+Right for the previous one (left is forward in Arabic), Ctrl+F for what a search finds.
class ChapterDialog : public QDialog {
  Q_OBJECT

 public:
  // `lastFrame` is where the window remembers the frame it was last shown in, for the next
  // opening; it must outlive the window. `input` is the microphone, opened only while the learner
  // recites to the program.
  ChapterDialog(const BookPlace& chapter, const ContentStore& store, AudioOutput& output,
                AudioInput& input, QMargins& lastFrame, QWidget* owner);

  // Centres the window, frame included, on the whole primary screen.
  void Centre();

  // The control that opens with the focus.
  QWidget* FirstInFocusOrder() const { return focusOrder_.front(); }
  CommentaryBox* Commentary() const;

  // Opens showing what a search found: a stretch of the commentary selected, with the focus in
  // the commentary, or a verse outlined on the picture, with the focus on the recitation control.
  void ShowOnOpening(const ChapterPlace& place);

  // Where the reader asked to go on leaving, if anywhere.
  const std::optional<BookPlace>& Request() const { return request_; }

  // Leaves for the next or the previous chapter; nothing happens at the last or the first.
  void GoToNeighbour(int step);
  // Opens the search window over this one, and leaves for the place chosen there, if any.
  void Search();
  // Asks what passage to practise, from `verse` if given, else as last chosen, and plays it.
  void Practise(std::optional<std::size_t> verse);
  // Where the learner's last choice of a passage is kept, to be offered again; it must outlive
  // the window. Without it the window offers the whole chapter once each time.
  void KeepPracticeChoiceIn(std::optional<PracticeChoice>& keeper) { lastChoice_ = &keeper; }
  ChapterPractice& Practice() const { return *practice_; }
  // Listens to the learner reciting from `verse` on (recite to me).
  void Listen(std::size_t verse);
  ChapterListening& Listening() const { return *listening_; }

  // Every key of the window, and the entries of its menus (chapter_actions.cpp).
  static std::span<const WindowAction<ChapterDialog>> Actions();

 protected:
  void showEvent(QShowEvent* event) override;
  // Esc while the program listens ends the listening, not the window; hiding the window ends it.
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* CreateControl(const ControlPlacement& placement, QWidget* container);
  QWidget* Control(std::string_view name) const;
  QWidget* Control(ControlRole role) const;
  QMargins FrameMargins() const;

  const BookPlace chapter_;
  const ChapterEntry& entry_;
  const ContentStore& store_;
  AudioOutput& output_;
  QMargins& lastFrame_;
  ChapterPractice* practice_;
  ChapterListening* listening_;
  std::optional<PracticeChoice>* lastChoice_ = nullptr;
  struct BuiltControl {
    const ControlPlacement* placement;
    QWidget* widget;
  };

  std::vector<BuiltControl> controls_;
  std::vector<QWidget*> focusOrder_;
  bool watchingWindow_ = false;
  std::optional<BookPlace> request_;
};

}  // namespace nadrasil
