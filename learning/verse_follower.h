// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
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
// following; it stops, reporting no mark, when told to or when a clip played once has ended.
class VerseFollower : public QObject {
  Q_OBJECT

 public:
  using MarkChanged = std::function<void(std::optional<VerseMark>)>;

  static constexpr int PollMs = 20;

  VerseFollower(const AudioOutput& output, MarkChanged onChange, QObject* parent);

  // Starts following the clip just given to the output, marked by `spans`.
  void Follow(std::vector<MarkedSpan> spans, bool repeats);
  // Stops following, and reports no mark if one was shown.
  void Stop();
  bool Following() const { return timer_.isActive(); }

 private:
  void Poll();
  void Show(std::optional<VerseMark> mark);

  // A play the server has not started within this is taken as lost.
  static constexpr int LongestStartMs = 3000;

  const AudioOutput& output_;
  MarkChanged onChange_;
  QTimer timer_;
  std::vector<MarkedSpan> spans_;
  bool repeats_ = false;
  bool heard_ = false;
  QElapsedTimer sinceStart_;
  std::optional<VerseMark> shown_;
};

}  // namespace nadrasil
