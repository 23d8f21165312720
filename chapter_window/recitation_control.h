// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "learning/chapter_practice.h"
#include "learning/verse_mark.h"
#include "qt_support/accessible_role.h"
#include "qt_support/window_actions.h"

class QLabel;
class QMenu;

namespace nadrasil {

class Announcer;

// The tiny square in a chapter window that plays the chapter's recitation: a view of the
// chapter's practice. A double-click, Enter while it has the focus, or the first entry of its
// right-button menu plays the whole clip from the beginning, restarting it if it is already
// playing. The menu also stops the clip, repeats it until stopped, and plays it slowly. Each of
// these is an action, not a setting: activating the square always plays the clip once at its own
// speed. Its face never changes. When the clip cannot be played a short note appears beside it.
//
// Space pauses what plays and resumes it from the same sample; at rest it plays the whole clip,
// as Enter does. The menu also holds the chapter's verse verbs, the pause, the practice of a
// passage, hiding and revealing verses to test oneself (its entries and keys are its table of
// actions, recitation_actions.cpp), then one submenu per verse, named without the text of a verse
// hidden; the digit keys play a verse. A screen reader is told, once each, that the recitation is
// heard, the number of each verse as it begins to be heard (with the hearing's count in a
// passage) and as the learner's turn comes, and the note. A verse a search found is named in its
// description until the next play. Its menu and R also ask to recite to the program.
class RecitationControl : public QFrame, public AccessibleActions {
  Q_OBJECT

 public:
  RecitationControl(ChapterPractice& practice, const QPixmap& face, QWidget* parent);

  void Activate();
  void StopPlaying();
  void PlayRepeatedly();
  void PlaySlowly();
  void PauseOrResume();

  // Names the verse of picture row `row` that a search found in the description, and says it.
  void ShowFound(int row);

  // Whether the clip is heard now, as far as the square knows: from a play until the output
  // reports its last sample heard (never, while it repeats), a pause, a stop, or the sound
  // output failing.
  bool IsPlaying() const;

  QSize sizeHint() const override;

  void AccessiblePress() override { Activate(); }
  std::optional<bool> AccessibleOn() const override { return IsPlaying(); }

  // Every key of the square, and the entries of its menu before the verses' submenus.
  static std::span<const WindowAction<RecitationControl>> Actions();

 signals:
  // The learner asked for the practice dialog, from the menu.
  void practiseAsked();
  // The learner asked to recite to the program from the first verse, from the menu or the key.
  void listenAsked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ShowMenu(QPoint globalPos);
  QMenu& Menu();
  void OnMark(std::optional<VerseMark> mark);
  void OnHeard(std::size_t step);
  void AnnounceVerse(const VerseMark& mark, bool prompt = false);
  void Announce(const QString& text);
  void ShowCannotPlay();
  void HideNote();
  void ForgetFound();

  ChapterPractice& practice_;
  QPixmap face_;
  WindowActions* actions_;
  QMenu* verbs_ = nullptr;              // made on first use
  std::vector<QMenu*> verseMenus_;      // in the verses' order
  QPointer<QLabel> note_;               // owned by the parent window, beside the square
  QPointer<Announcer> announcer_;       // owned by the parent window; made on first use
  std::optional<VerseMark> announced_;  // the last mark told of, while a verse verb plays
  std::optional<Hearing> hearing_;      // of the passage playing
};

}  // namespace nadrasil
