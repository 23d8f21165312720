// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "audio/audio_output.h"
#include "content/content_store.h"
#include "content/recitation_clip.h"
#include "content/verse_table.h"
#include "learning/verse_plan.h"
#include "qt_support/accessible_role.h"

class QLabel;
class QMenu;
template <typename T>
class QFutureWatcher;

namespace nadrasil {

class Announcer;
class VerseFollower;
class VersePicture;

// The tiny control in a chapter window that plays the chapter's recitation: a double-click, Enter
// while it has the focus, or the first entry of its right-button menu plays the whole clip from
// the beginning, restarting it if it is already playing. The menu also stops the clip, repeats it
// until stopped, and plays it slowly. Each of these is an action, not a setting: activating the
// control always plays the clip once at its own speed. Its face never changes. Destroying it
// stops its clip. When the clip cannot be played a short note appears beside it.
//
// It also plays the chapter verse by verse, marking on the verse picture the verse being heard:
// one verse, once or repeated, the whole chapter followed along, and talqeen, each also slowly.
// Its menu holds these and one submenu per verse; the digit keys play a verse. A screen reader
// is told, once each, that the recitation is heard, the number of each verse as it begins to be
// recited and as the learner's turn comes, and the note. Stop, any other play or closing the
// window ends them, and the picture is then the stored one again. A verse a search found is
// outlined on the picture and told to a screen reader until the next play.
class RecitationControl : public QFrame, public AccessibleActions {
  Q_OBJECT

 public:
  // Turns a chapter's RIFF WAVE file into samples; runs off the user-interface thread.
  using ClipDecoder = std::function<PcmClip(Bytes)>;

  RecitationControl(int chapter, const ContentStore& store, AudioOutput& output, QWidget* parent);
  RecitationControl(int chapter, const ContentStore& store, AudioOutput& output, QWidget* parent,
                    ClipDecoder decode);
  ~RecitationControl() override;

  // Plays the clip from its first sample. The clip is decoded on first use, once per control.
  void Activate();
  // Ends the clip if it plays, and forgets a play that waits for decoding.
  void StopPlaying();
  // Plays the clip from its first sample, and again each time it ends after a short pause.
  void PlayRepeatedly();
  // Plays the clip once at three quarters of its speed, the voice at its own pitch.
  void PlaySlowly();
  // Plays as the recital says, marking verses on the picture given to ShowVersesOn.
  void Recite(const Recital& recital);

  // The picture whose rows the verse verbs mark and whose clicks and right clicks ask for them.
  void ShowVersesOn(VersePicture* picture);
  // Outlines the verse of picture row `row` that a search found, and names it in the description.
  void ShowFound(int row);
  const std::vector<VerseLine>& Verses() const { return verses_; }

  // Whether the clip is heard now, as far as the control knows: from a play until the output
  // reports its last sample heard (never, while it repeats), a stop, or the sound output failing.
  bool IsPlaying() const { return playing_; }

  QSize sizeHint() const override;

  void AccessiblePress() override { Activate(); }
  std::optional<bool> AccessibleOn() const override { return playing_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void StartDecoding();
  void OnDecoded();
  void PlayClip(const Recital& recital);
  void ShowMark(std::optional<VerseMark> mark);
  void AnnounceStart(const Recital& recital);
  void Announce(const QString& text);
  void ShowRowMenu(int row, QPoint globalPos);
  std::optional<std::size_t> VerseOfRow(int row) const;
  void ShowMenu(QPoint globalPos);
  void AddVerseEntries(QMenu& menu);
  void ShowCannotPlay();
  void HideNote();
  void ForgetFound();
  void OnClipHeard();
  void SetPlaying(bool playing);

  int chapter_;
  const ContentStore& store_;
  AudioOutput& output_;
  ClipDecoder decode_;
  QPixmap face_;
  QMenu* verbs_ = nullptr;  // made on first use
  std::vector<VerseLine> verses_;
  QPointer<VersePicture> picture_;
  VerseFollower* follower_;

  std::shared_ptr<const PcmClip> clip_;
  QFutureWatcher<std::shared_ptr<const PcmClip>>* decoding_ = nullptr;
  bool decodingFailed_ = false;
  std::optional<Recital> playWhenDecoded_;
  bool mayBePlaying_ = false;
  bool playing_ = false;
  QPointer<QLabel> note_;               // owned by the parent window, beside the control
  QPointer<Announcer> announcer_;       // owned by the parent window; made on first use
  QTimer* startHeard_ = nullptr;        // made on first play
  std::optional<VerseMark> announced_;  // the last mark told of, while a verse verb plays
};

}  // namespace nadrasil
