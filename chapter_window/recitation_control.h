// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "audio/audio_output.h"
#include "content/content_store.h"
#include "content/recitation_clip.h"
#include "qt_support/accessible_role.h"

class QLabel;
class QMenu;
class QTimer;
template <typename T>
class QFutureWatcher;

namespace nadrasil {

// The tiny control in a chapter window that plays the chapter's recitation: a double-click, Enter
// while it has the focus, or the first entry of its right-button menu plays the whole clip from
// the beginning, restarting it if it is already playing. The menu also stops the clip, repeats it
// until stopped, and plays it slowly. Each of these is an action, not a setting: activating the
// control always plays the clip once at its own speed. Its face never changes. Destroying it
// stops its clip. When the clip cannot be played a short note appears beside it.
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

  // Whether the clip is heard now, as far as the control knows: from a play until the clip's
  // length has passed (never, while it repeats), a stop, or the sound output failing.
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
  void Play(Playback how);
  void StartDecoding();
  void OnDecoded();
  void PlayClip(Playback how);
  void ShowCannotPlay();
  void HideNote();
  void SetPlaying(bool playing);

  int chapter_;
  const ContentStore& store_;
  AudioOutput& output_;
  ClipDecoder decode_;
  QPixmap face_;
  QMenu* verbs_ = nullptr;  // made on first use

  std::shared_ptr<const PcmClip> clip_;
  QFutureWatcher<std::shared_ptr<const PcmClip>>* decoding_ = nullptr;
  bool decodingFailed_ = false;
  std::optional<Playback> playWhenDecoded_;
  bool mayBePlaying_ = false;
  bool playing_ = false;
  QTimer* clipEnds_ = nullptr;  // made on first play
  QPointer<QLabel> note_;       // owned by the parent window, beside the control
};

}  // namespace nadrasil
