// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "audio/audio_output.h"

namespace nadrasil {

class StreamBytes;

// Plays clips on Windows' default output device through the wave-out interface, from a thread of
// its own. Play and Stop only hand the clip over or take it back; no call waits for the device.
// The device is opened for each clip and closed when it has been heard or is stopped, so nothing
// is held between recitations, and a device plugged in later is found.
//
// Why wave-out rather than WASAPI: the clips are 8 kHz mono, and wave-out takes them as they are,
// converting to the device's format itself; WASAPI in shared mode takes only the mixer's format
// (48 kHz float, typically), so we would have to resample, and it needs COM on the sound thread.
// Its extra latency (tens of milliseconds) is not heard at the start of a recitation, and a deep
// queue is what keeps a busy computer from leaving gaps.
class WaveOutAudioOutput : public AudioOutput {
 public:
  // Runs a function later on the user-interface thread; failures are reported through it.
  using Poster = std::function<void(std::function<void()>)>;

  explicit WaveOutAudioOutput(Poster post);
  ~WaveOutAudioOutput() override;
  WaveOutAudioOutput(const WaveOutAudioOutput&) = delete;
  WaveOutAudioOutput& operator=(const WaveOutAudioOutput&) = delete;

  void Play(std::shared_ptr<const PcmClip> clip, Playback how, FailureHandler onFailure,
            EndHandler onEnd) override;
  void Stop() override;
  // The sample of the last Play's clip heard now; see AudioOutput.
  std::optional<std::size_t> PlayedPosition() const override;

 private:
  struct Clip;
  class Device;

  void Run();  // the sound thread
  void PlayOn(Clip clip, std::unique_lock<std::mutex>& lock);
  void PostFailure(std::uint64_t ticket);
  void OnFailed(std::uint64_t ticket);  // on the user-interface thread

  Poster post_;
  // Set for as long as the output lives; a failure posted to the user-interface thread checks it.
  std::shared_ptr<WaveOutAudioOutput*> alive_;

  // Under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::unique_ptr<Clip> next_;  // handed over by Play, not yet taken by the thread
  std::uint64_t request_ = 0;   // counts Play and Stop
  bool quit_ = false;
  Device* device_ = nullptr;  // open while a clip plays
  std::shared_ptr<const PcmClip> heardClip_;
  Playback heardHow_;

  // On the user-interface thread.
  std::uint64_t ticket_ = 0;
  FailureHandler onFailure_;

  std::thread thread_;  // last: started once everything it uses is in place
};

}  // namespace nadrasil
