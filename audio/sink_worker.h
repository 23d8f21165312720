// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAudio>
#include <QObject>
#include <memory>
#include <optional>

#include "audio/playback.h"
#include "audio/stream_bytes.h"
#include "content/recitation_clip.h"

class QAudioSink;
class QIODevice;
class QTimer;

namespace nadrasil {

// Owns the Qt audio sink and lives on the audio thread, so neither opening a stream on the sound
// server nor feeding it ever waits on the user-interface thread (or makes it wait).
// A clip is identified by the ticket it was started with, so a late report about an earlier
// clip can be told apart from one about the current clip.
class SinkWorker : public QObject {
  Q_OBJECT

 public:
  explicit SinkWorker(QObject* parent = nullptr);
  ~SinkWorker() override;

  void Play(std::shared_ptr<const PcmClip> clip, Playback how, quint64 ticket);
  void Stop();

 signals:
  // The clip could not start, or the sound server went away while it played.
  void failed(quint64 ticket);
  // The sink took the clip's first samples; only the latency benchmark listens.
  void firstSamplesQueuedForLatencyProbe();

 private:
  void Feed();
  void OnStateChanged(QAudio::State state);
  void Fail();
  void ReleaseSink();

  std::unique_ptr<QAudioSink> sink_;
  QIODevice* sinkInput_ = nullptr;    // belongs to sink_
  std::optional<StreamBytes> bytes_;  // what the sink is being given
  bool started_ = false;              // whether the sink has taken any of bytes_
  QTimer* feeder_;
  quint64 ticket_ = 0;
  bool failureReported_ = false;
};

}  // namespace nadrasil
