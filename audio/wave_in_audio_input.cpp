// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wave_in_audio_input.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace nadrasil {
namespace {

// Each buffer is a block of 20 ms, handed on as soon as the device gives it back: a few sound
// changes of speech, small enough for the listener to keep up with the reciter.
constexpr int BufferMs = 20;
constexpr std::size_t BufferBytes = AudioInput::SampleRate * BufferMs / 1000 * sizeof(std::int16_t);
// Half a second of buffers with the device: a sound thread held up by a busy computer finds the
// sound kept, not lost.
constexpr std::size_t BufferCount = 25;
// How long the sound thread sleeps at most between two looks at the device.
constexpr int WakeMs = 100;
// A device that gives nothing back for so long has gone (a microphone unplugged); one that works
// gives a buffer back every 20 ms, silence included.
constexpr auto GoneAfter = std::chrono::seconds(2);

}  // namespace

// The device opened for one capture, with the buffers added to it in turn; reset and closed when
// dropped.
class WaveInAudioInput::Recording {
 public:
  explicit Recording(std::unique_ptr<WaveInDevice> device) : device_(std::move(device)) {}
  ~Recording() {
    device_->Reset();
    device_->Close();
  }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  // Opens the device for 16-bit mono, gives it every buffer and starts it; false if it cannot.
  bool Open() {
    if (!device_->Open(AudioInput::SampleRate, 1)) return false;
    for (Buffer& buffer : buffers_) {
      buffer.memory.resize(BufferBytes);
      const auto number = device_->Prepare(buffer.memory);
      if (!number) return false;
      buffer.number = *number;
      if (!device_->Add(buffer.number)) return false;
      added_.push_back(&buffer);
    }
    return device_->Start();
  }

  WaveInDevice& Device() const { return *device_; }

  // Appends to `samples` what every buffer the device has given back holds, in the order the
  // buffers were added (the order the device fills them), and adds each again once emptied; false
  // if the device refused one (it went away).
  bool TakeRecorded(std::vector<std::int16_t>& samples) {
    while (!added_.empty() && device_->Done(added_.front()->number)) {
      Buffer& buffer = *added_.front();
      added_.pop_front();
      const std::size_t count =
          std::min(device_->Recorded(buffer.number), buffer.memory.size()) / sizeof(std::int16_t);
      const std::size_t had = samples.size();
      samples.resize(had + count);
      std::memcpy(samples.data() + had, buffer.memory.data(), count * sizeof(std::int16_t));
      if (!device_->Add(buffer.number)) return false;
      added_.push_back(&buffer);
    }
    return true;
  }

 private:
  struct Buffer {
    std::vector<std::byte> memory;
    std::size_t number = 0;  // the device's
  };

  std::unique_ptr<WaveInDevice> device_;
  std::array<Buffer, BufferCount> buffers_;
  std::deque<Buffer*> added_;  // with the device, first added first
};

WaveInAudioInput::WaveInAudioInput(Poster post, DeviceMaker makeDevice)
    : makeDevice_(std::move(makeDevice)), reports_(std::move(post)), thread_([this] { Run(); }) {}

WaveInAudioInput::~WaveInAudioInput() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
    next_.reset();
    WakeUp();
  }
  // The thread closes the device before it ends.
  thread_.join();
}

void WaveInAudioInput::Start(BlockHandler onBlock, FailureHandler onFailure) {
  const std::uint64_t ticket = reports_.Begin(std::move(onBlock), std::move(onFailure));
  const std::lock_guard lock(mutex_);
  next_ = Capture{ticket, ++request_};
  WakeUp();
}

void WaveInAudioInput::Stop() {
  reports_.Cancel();
  const std::lock_guard lock(mutex_);
  ++request_;
  next_.reset();
  WakeUp();
}

void WaveInAudioInput::WakeUp() {
  if (recording_) recording_->Device().Wake();
  changed_.notify_one();
}

void WaveInAudioInput::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || next_; });
    if (quit_) return;
    CaptureOn(*std::exchange(next_, std::nullopt), lock);
  }
}

// Called and returns with the lock held; lets go of it while it deals with the device.
void WaveInAudioInput::CaptureOn(Capture capture, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  auto recording = std::make_unique<Recording>(makeDevice_());
  const bool working = recording->Open();
  lock.lock();
  if (!working) {
    reports_.PostFailure(capture.ticket);
  } else {
    recording_ = recording.get();
    std::uint64_t captured = 0;
    auto lastHeard = std::chrono::steady_clock::now();
    while (request_ == capture.request && !quit_) {
      lock.unlock();
      recording->Device().Wait(WakeMs);
      std::vector<std::int16_t> samples;
      const bool added = recording->TakeRecorded(samples);
      const auto now = std::chrono::steady_clock::now();
      lock.lock();
      if (!samples.empty()) {
        lastHeard = now;
        const std::size_t count = samples.size();
        reports_.PostBlock(capture.ticket, {captured, std::move(samples)});
        captured += count;
      }
      if (!added || now - lastHeard > GoneAfter) {
        reports_.PostFailure(capture.ticket);
        break;
      }
    }
    recording_ = nullptr;
  }
  // Closed before the next capture opens it again, without the lock: closing may take a moment.
  lock.unlock();
  recording.reset();
  lock.lock();
}

}  // namespace nadrasil
