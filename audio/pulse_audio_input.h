// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "audio/audio_input.h"
#include "audio/capture_reports.h"

struct pa_context;
struct pa_source_info;
struct pa_stream;
struct pa_threaded_mainloop;

namespace nadrasil {

struct Pulse;

// Captures the sound server's default source through its own client library, driven from the
// library's thread. Start and Stop only open or close the record stream under the thread's lock;
// no call waits for the server. Each Start connects afresh if the server was missing or went away,
// so a server started later is found. Needs a running QCoreApplication, on whose thread it
// reports.
class PulseAudioInput : public AudioInput {
 public:
  // Loads the client library and starts its thread; the server is first contacted by Start.
  // Without the library every Start fails, and why is logged once.
  PulseAudioInput();
  ~PulseAudioInput() override;
  PulseAudioInput(const PulseAudioInput&) = delete;
  PulseAudioInput& operator=(const PulseAudioInput&) = delete;

  void Start(BlockHandler onBlock, FailureHandler onFailure) override;
  void Stop() override;

 private:
  class LoopLock;

  // On the sound thread, or elsewhere under its lock.
  void Connect();
  void StartStream();
  void Read();
  void ReleaseStream();
  void ReleaseContext();
  void Fail();
  static void OnContextState(pa_context* context, void* self);
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnReadable(pa_stream* stream, std::size_t bytes, void* self);
  static void OnSourceInfo(pa_context* context, const pa_source_info* info, int last, void* self);

  const Pulse* pulse_ = nullptr;
  pa_threaded_mainloop* loop_ = nullptr;  // null when the library is missing
  CaptureReports reports_;

  // Under the loop's lock.
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool capturing_ = false;      // from Start to Stop or the failure
  bool sourceChecked_ = false;  // the stream's source is known to be no sink's monitor
  std::uint64_t ticket_ = 0;    // the one the capture was started with
  std::uint64_t captured_ = 0;  // samples since Start, those lost included
};

}  // namespace nadrasil
