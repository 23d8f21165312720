// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

#include "audio/audio_output.h"
#include "learning/verse_plan.h"

namespace nadrasil {

// Follows what the listener hears while a verse verb plays: polls the output's played position,
// a little more often than the eye can tell, and reports each change of mark. Polls only while
// following, until told to stop: when the output reports the clip's end or failure, or it is
// stopped. A clip neither heard yet nor any more marks nothing.
class VerseFollower : public QObject {
  Q_OBJECT

 public:
  using MarkChanged = std::function<void(std::optional<VerseMark>)>;

  static constexpr int PollMs = 20;

  VerseFollower(const AudioOutput& output, MarkChanged onChange, QObject* parent);

  // Starts following the clip just given to the output, marked by `spans`.
  void Follow(std::vector<MarkedSpan> spans);
  // Stops following, and reports no mark if one was shown.
  void Stop();
  bool Following() const { return timer_.isActive(); }

 private:
  void Poll();
  void Show(std::optional<VerseMark> mark);

  const AudioOutput& output_;
  MarkChanged onChange_;
  QTimer timer_;
  std::vector<MarkedSpan> spans_;
  std::optional<VerseMark> shown_;
};

}  // namespace nadrasil
