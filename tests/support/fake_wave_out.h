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

#include "audio/wave_out_audio_output.h"
#include "audio/wave_out_device.h"

namespace nadrasil::testing {

// Stands in for Windows' wave-out device as WaveOutAudioOutput sees it. The output's thread
// opens it, prepares and writes buffers and asks for its position; the test plays what is queued
// when it likes, as a driver would, which marks the buffers done and sets the done event. One
// device at a time, as the output opens them: each Open starts afresh. What the device plays is
// read from the buffers when it plays it, so a buffer refilled too early is heard wrong.
class FakeWaveOut {
 public:
  using Unit = WaveOutDevice::Position::Unit;

  // The unit the device keeps its position in; a driver may keep samples though bytes are asked.
  explicit FakeWaveOut(Unit unit = Unit::Bytes) : state_(std::make_shared<State>()) {
    state_->unit = unit;
  }

  WaveOutAudioOutput::DeviceMaker Maker() const {
    return [state = state_] { return std::make_unique<Device>(state); };
  }

  // What the next devices do: whether Open finds a device, and how many more writes succeed
  // before the device goes away.
  void SetPresent(bool present) { Locked()->present = present; }
  void SetWritesUntilLost(std::optional<int> writes) { Locked()->writesLeft = writes; }

  // The device plays up to `bytes` of what is queued, in order; false if less was queued.
  bool PlayBytes(std::size_t bytes) {
    auto state = Locked();
    while (bytes > 0 && !state->queue.empty()) {
      Queued& front = state->queue.front();
      const std::size_t now = std::min(bytes, front.length - front.played);
      const std::byte* from = state->buffers[front.buffer].data() + front.played;
      state->heard.insert(state->heard.end(), from, from + now);
      front.played += now;
      state->playedBytes += now;
      bytes -= now;
      if (front.played == front.length) {
        state->done[front.buffer] = true;
        state->queue.pop_front();
        state->signalled = true;
      }
    }
    state.Notify();
    return bytes == 0;
  }
  // Plays everything queued.
  void PlayAll() { PlayBytes(QueuedBytes()); }

  std::size_t QueuedBytes() const {
    auto state = Locked();
    std::size_t bytes = 0;
    for (const Queued& queued : state->queue) bytes += queued.length - queued.played;
    return bytes;
  }
  // Everything the device has played since the test began, across devices.
  std::vector<std::int16_t> Heard() const {
    auto state = Locked();
    std::vector<std::int16_t> samples(state->heard.size() / 2);
    std::memcpy(samples.data(), state->heard.data(), samples.size() * 2);
    return samples;
  }
  bool IsOpen() const { return Locked()->open; }
  int Opens() const { return Locked()->opens; }
  int SampleRate() const { return Locked()->sampleRate; }
  int Channels() const { return Locked()->channels; }

  // Waits, up to five seconds, until `condition` holds of this device; whether it did.
  bool WaitFor(const std::function<bool(const FakeWaveOut&)>& condition) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition(*this)) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::unique_lock lock(state_->mutex);
      state_->changed.wait_for(lock, std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  struct Queued {
    std::size_t buffer;
    std::size_t length;
    std::size_t played = 0;
  };
  struct State {
    std::mutex mutex;
    std::condition_variable changed;  // for the test's waits and the device's done event
    Unit unit = Unit::Bytes;
    bool present = true;
    std::optional<int> writesLeft;
    bool open = false;
    int opens = 0;
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::span<std::byte>> buffers;
    std::vector<bool> done;
    std::deque<Queued> queue;
    std::uint64_t playedBytes = 0;  // since opened or reset
    bool signalled = false;
    std::vector<std::byte> heard;
  };

  // The state under its lock; tells the test's waits of a change when done.
  class Access {
   public:
    explicit Access(State& state) : state_(state), lock_(state.mutex) {}
    State* operator->() const { return &state_; }
    void Notify() { state_.changed.notify_all(); }

   private:
    State& state_;
    std::unique_lock<std::mutex> lock_;
  };

  class Device : public WaveOutDevice {
   public:
    explicit Device(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool Open(int sampleRate, int channels) override {
      Access state(*state_);
      if (!state->present) return false;
      state->open = true;
      ++state->opens;
      state->sampleRate = sampleRate;
      state->channels = channels;
      state->buffers.clear();
      state->done.clear();
      state->queue.clear();
      state->playedBytes = 0;
      state.Notify();
      return true;
    }
    std::optional<std::size_t> Prepare(std::span<std::byte> memory) override {
      Access state(*state_);
      state->buffers.push_back(memory);
      state->done.push_back(false);
      return state->buffers.size() - 1;
    }
    bool Write(std::size_t buffer, std::size_t bytes) override {
      Access state(*state_);
      if (state->writesLeft && (*state->writesLeft)-- <= 0) return false;
      state->done.at(buffer) = false;
      state->queue.push_back({buffer, bytes});
      state.Notify();
      return true;
    }
    bool Done(std::size_t buffer) const override { return Access(*state_)->done.at(buffer); }
    std::optional<Position> Played() const override {
      Access state(*state_);
      if (!state->open) return std::nullopt;
      const std::uint64_t frameBytes = 2 * static_cast<std::uint64_t>(state->channels);
      return Position{state->unit, state->unit == Position::Unit::Bytes
                                       ? state->playedBytes
                                       : state->playedBytes / frameBytes};
    }
    void Reset() override {
      Access state(*state_);
      for (const Queued& queued : state->queue) state->done[queued.buffer] = true;
      state->queue.clear();
      state->playedBytes = 0;
      state.Notify();
    }
    void Close() override {
      Access state(*state_);
      state->open = false;
      state->buffers.clear();
      state->queue.clear();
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
