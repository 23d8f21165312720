// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QThread>

#include "audio/audio_output.h"

namespace nadrasil {

class SinkWorker;

// Plays clips on the default output device of the sound server through Qt Multimedia. The sink
// is driven from a thread of its own; Play and Stop only post requests to it. Needs a running
// QCoreApplication; create it before the first chapter window and keep it until the event loop
// has ended.
class QtAudioOutput : public QObject, public AudioOutput {
  Q_OBJECT

 public:
  QtAudioOutput();
  ~QtAudioOutput() override;

  void Play(std::shared_ptr<const PcmClip> clip, Playback how, FailureHandler onFailure) override;
  void Stop() override;

 signals:
  // Emitted on the audio thread when the sound output takes a clip's first samples. For the
  // latency benchmark, which times a play up to here.
  void firstSamplesQueuedForLatencyProbe();

 private:
  void OnFailed(quint64 ticket);

  QThread* thread_;     // left running at exit if the sound server holds it up
  SinkWorker* worker_;  // lives on thread_, deleted there
  quint64 ticket_ = 0;
  FailureHandler onFailure_;
};

}  // namespace nadrasil
