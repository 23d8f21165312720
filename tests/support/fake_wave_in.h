// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "audio/wave_in_audio_input.h"
#include "audio/wave_in_device.h"

namespace nadrasil::testing {

// Stands in for Windows' wave-in device as WaveInAudioInput sees it. The input's thread opens it,
// prepares and adds buffers and starts it; the test speaks into it when it likes, as a microphone
// would, which fills the buffers added, first added first, and gives each back when full (done,
// with its event set). Like a driver, it drops what it hears while it holds no buffer, refuses to
// close while it holds one, and gives every buffer back on reset, with what was filled of it. One
// device at a time, as the input opens them: each Open starts afresh.
class FakeWaveIn {
 public:
  FakeWaveIn() : state_(std::make_shared<State>()) {}

  WaveInAudioInput::DeviceMaker Maker() const {
    return [state = state_] { return std::make_unique<Device>(state); };
  }

  // What the next devices do: whether Open finds a device, and how many more buffers they take
  // before the device goes away and refuses them.
  void SetPresent(bool present) { Locked()->present = present; }
  void SetAddsUntilLost(std::optional<int> adds) { Locked()->addsLeft = adds; }

  // The microphone hears `samples`: they fill the buffers the device holds, in order; what finds
  // no buffer is lost. How many were taken.
  std::size_t Hear(std::span<const std::int16_t> samples) {
    auto state = Locked();
    std::size_t taken = 0;
    while (state->started && taken < samples.size() && !state->queue.empty()) {
      const std::size_t buffer = state->queue.front();
      std::span<std::byte> memory = state->buffers.at(buffer);
      std::size_t& filled = state->recorded.at(buffer);
      const std::size_t now = std::min((memory.size() - filled) / 2, samples.size() - taken);
      std::memcpy(memory.data() + filled, samples.data() + taken, now * 2);
      filled += now * 2;
      taken += now;
      if (filled == memory.size()) GiveBack(*state);
    }
    state.Notify();
    return taken;
  }

  bool IsOpen() const { return Locked()->open; }
  bool Started() const { return Locked()->started; }
  int Opens() const { return Locked()->opens; }
  int SampleRate() const { return Locked()->sampleRate; }
  int Channels() const { return Locked()->channels; }
  // The buffers of the device open now, or last open, that it holds.
  std::size_t BuffersHeld() const { return Locked()->queue.size(); }
  std::size_t BuffersPrepared() const { return Locked()->buffers.size(); }
  // Every buffer added to the device open now, or last open, by number, in the order added.
  std::vector<std::size_t> Adds() const { return Locked()->adds; }
  // How many times a device was asked to close while it still held buffers.
  int ClosesRefused() const { return Locked()->closesRefused; }

  // Waits, up to five seconds, until `condition` holds of this device; whether it did.
  bool WaitFor(const std::function<bool(const FakeWaveIn&)>& condition) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition(*this)) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::unique_lock lock(state_->mutex);
      state_->changed.wait_for(lock, std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;  // for the test's waits and the device's done event
    bool present = true;
    std::optional<int> addsLeft;
    bool open = false;
    bool started = false;
    int opens = 0;
    int closesRefused = 0;
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::span<std::byte>> buffers;  // prepared, by number
    std::vector<bool> done;
    std::vector<std::size_t> recorded;  // bytes
    std::deque<std::size_t> queue;      // held, first added first
    std::vector<std::size_t> adds;
    bool signalled = false;
  };

  static void GiveBack(State& state) {
    state.done.at(state.queue.front()) = true;
    state.queue.pop_front();
    state.signalled = true;
  }

  // The state under its lock; tells the test's waits of a change when done.
  class Access {
   public:
    explicit Access(State& state) : state_(state), lock_(state.mutex) {}
    State* operator->() const { return &state_; }
    State& operator*() const { return state_; }
    void Notify() { state_.changed.notify_all(); }

   private:
    State& state_;
    std::unique_lock<std::mutex> lock_;
  };

  class Device : public WaveInDevice {
   public:
    explicit Device(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool Open(int sampleRate, int channels) override {
      Access state(*state_);
      if (!state->present) return false;
      state->open = true;
      state->started = false;
      ++state->opens;
      state->sampleRate = sampleRate;
      state->channels = channels;
      state->buffers.clear();
      state->done.clear();
      state->recorded.clear();
      state->queue.clear();
      state->adds.clear();
      state.Notify();
      return true;
    }
    std::optional<std::size_t> Prepare(std::span<std::byte> memory) override {
      Access state(*state_);
      state->buffers.push_back(memory);
      state->done.push_back(false);
      state->recorded.push_back(0);
      return state->buffers.size() - 1;
    }
    bool Add(std::size_t buffer) override {
      Access state(*state_);
      if (state->addsLeft && (*state->addsLeft)-- <= 0) return false;
      state->done.at(buffer) = false;
      state->recorded.at(buffer) = 0;
      state->queue.push_back(buffer);
      state->adds.push_back(buffer);
      state.Notify();
      return true;
    }
    bool Start() override {
      Access state(*state_);
      state->started = true;
      state.Notify();
      return true;
    }
    bool Done(std::size_t buffer) const override { return Access(*state_)->done.at(buffer); }
    std::size_t Recorded(std::size_t buffer) const override {
      return Access(*state_)->recorded.at(buffer);
    }
    void Reset() override {
      Access state(*state_);
      state->started = false;
      while (!state->queue.empty()) GiveBack(*state);
      state.Notify();
    }
    void Close() override {
      Access state(*state_);
      if (!state->open) return;
      if (!state->queue.empty()) {  // waveInClose: WAVERR_STILLPLAYING
        ++state->closesRefused;
        return;
      }
      state->open = false;
      state->buffers.clear();
      state.Notify();
    }
    void Wait(int ms) override {
      std::unique_lock lock(state_->mutex);
      state_->changed.wait_for(lock, std::chrono::milliseconds(ms),
                               [this] { return state_->signalled; });
      state_->signalled = false;
    }
    void Wake() override {
      Access state(*state_);
      state->signalled = true;
      state.Notify();
    }

   private:
    std::shared_ptr<State> state_;
  };

  Access Locked() const { return Access(*state_); }

  std::shared_ptr<State> state_;
};

}  // namespace nadrasil::testing
