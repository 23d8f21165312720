// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <cstddef>
#include <memory>
#include <optional>

#include "audio/audio_output.h"
#include "audio/stream_bytes.h"

struct pa_context;
struct pa_sample_spec;
struct pa_stream;
struct pa_threaded_mainloop;

namespace nadrasil {

struct Pulse;

// Plays clips on the sound server's default output through its own client library, driven from
// the library's thread. Play and Stop only hand the clip over or take it back, under the thread's
// lock; no call waits for the server. Each Play connects afresh if the server was missing or went
// away, so a server started later is found. Needs a running QCoreApplication.
class PulseAudioOutput : public QObject, public AudioOutput {
  Q_OBJECT

 public:
  // Loads the client library and starts its thread; the server is first contacted by Play.
  // Without the library every Play fails, and why is logged once.
  PulseAudioOutput();
  ~PulseAudioOutput() override;

  void Play(std::shared_ptr<const PcmClip> clip, Playback how, FailureHandler onFailure,
            EndHandler onEnd) override;
  void Stop() override;
  // The server's own clock of what the speaker plays, its latency taken off, interpolated
  // between the server's reports.
  std::optional<std::size_t> PlayedPosition() const override;

 signals:
  // Emitted on the sound thread when the server is given a clip's first samples. For the
  // latency benchmark, which times a play up to here.
  void firstSamplesQueuedForLatencyProbe();

 private:
  class LoopLock;

  // On the sound thread, or elsewhere under its lock.
  void Connect();
  void StartStream();
  void Feed(std::size_t room);
  void ReleaseStream();
  void ReleaseContext();
  void Fail();
  static void OnContextState(pa_context* context, void* self);
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnWritable(pa_stream* stream, std::size_t room, void* self);
  static void OnDrained(pa_stream* stream, int success, void* self);

  void PostFailure(quint64 ticket);
  void OnFailed(quint64 ticket);  // on the user-interface thread

  const Pulse* pulse_ = nullptr;
  pa_threaded_mainloop* loop_ = nullptr;  // null when the library is missing

  // Under the loop's lock.
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::optional<StreamBytes> bytes_;        // the clip waiting for the server or playing
  std::unique_ptr<pa_sample_spec> format_;  // of bytes_
  std::size_t clipFrames_ = 0;              // of the clip bytes_ were made from
  Playback how_;                            // how bytes_ play it
  quint64 playing_ = 0;                     // the ticket bytes_ were given with
  bool started_ = false;                    // whether the server has taken any of bytes_
  bool draining_ = false;

  // On the user-interface thread.
  quint64 ticket_ = 0;
  FailureHandler onFailure_;
};

}  // namespace nadrasil
