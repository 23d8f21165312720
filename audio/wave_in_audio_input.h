// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "audio/audio_input.h"
#include "audio/capture_reports.h"
#include "audio/wave_in_device.h"

namespace nadrasil {

// Captures Windows' default input device through the wave-in interface, from a thread of its own.
// Start and Stop only hand the request over; no call waits for the device. The device is opened
// for each capture and closed when it ends, so nothing is held between recitations, and a
// microphone plugged in later is found. The device's calls are behind WaveInDevice, so that
// everything else here runs, and is tested, on any platform.
//
// Wave-in, like the sound output's wave-out, takes the format asked for and converts to it
// itself: 8000 Hz mono needs no resampling here, and no COM on the sound thread.
class WaveInAudioInput : public AudioInput {
 public:
  using Poster = CaptureReports::Poster;
  // Makes a device not yet opened; called on the sound thread for each capture.
  using DeviceMaker = std::function<std::unique_ptr<WaveInDevice>()>;

  // Reports are posted with `post`.
  WaveInAudioInput(Poster post, DeviceMaker makeDevice);
  ~WaveInAudioInput() override;
  WaveInAudioInput(const WaveInAudioInput&) = delete;
  WaveInAudioInput& operator=(const WaveInAudioInput&) = delete;

  void Start(BlockHandler onBlock, FailureHandler onFailure) override;
  void Stop() override;

 private:
  struct Capture {
    std::uint64_t ticket = 0;
    std::uint64_t request = 0;
  };
  class Recording;

  void Run();  // the sound thread
  void CaptureOn(Capture capture, std::unique_lock<std::mutex>& lock);
  // Under mutex_: wakes the sound thread, wherever it waits.
  void WakeUp();

  DeviceMaker makeDevice_;
  CaptureReports reports_;  // on the user-interface thread, but for posting

  // Under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Capture> next_;  // asked for by Start, not yet taken up by the thread
  std::uint64_t request_ = 0;    // counts Start and Stop
  bool quit_ = false;
  Recording* recording_ = nullptr;  // open while a capture runs

  std::thread thread_;  // last: started once everything it uses is in place
};

}  // namespace nadrasil
