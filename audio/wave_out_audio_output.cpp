// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wave_out_audio_output.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "audio/heard_position.h"
#include "audio/sample_stream.h"
#include "audio/stream_bytes.h"
#include "content/shared_library.h"

namespace nadrasil {
namespace {

// Silence after the clip, before the device is closed: a driver that counts a buffer as played once
// its mixer has taken it would otherwise lose the clip's tail on closing, and report its end before
// it is heard. (Under Wine the tail arrives whole either way.)
constexpr int TrailingSilenceMs = 200;
// A second of sound queued at the device, in ten buffers: a sound thread held up by a busy
// computer (or Wine's own, which passes the sound on) still finds sound waiting. The first buffer
// is heard as soon as it is queued, so the depth costs no delay; Stop drops the queue at once.
constexpr int BufferMs = 100;
constexpr std::size_t BufferCount = 10;
// How long the sound thread sleeps at most between two looks at the device.
constexpr int WakeMs = 100;

}  // namespace

struct WaveOutAudioOutput::Clip {
  std::shared_ptr<const PcmClip> pcm;
  Playback how;
  std::uint64_t ticket = 0;
  std::uint64_t request = 0;
};

// The device opened for one clip, with the buffers queued on it; reset and closed when dropped.
class WaveOutAudioOutput::Queue {
 public:
  explicit Queue(std::unique_ptr<WaveOutDevice> device) : device_(std::move(device)) {}
  ~Queue() {
    device_->Reset();
    device_->Close();
  }
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  // Opens the device for 16-bit samples and prepares the buffers; false if it cannot.
  bool Open(int sampleRate, int channels) {
    if (!device_->Open(sampleRate, channels)) return false;
    frameBytes_ = static_cast<std::size_t>(channels) * sizeof(std::int16_t);
    // Whole frames: a device is given no buffer that ends inside a sample.
    const std::size_t bufferBytes =
        static_cast<std::size_t>(sampleRate) * BufferMs / 1000 * frameBytes_;
    for (Buffer& buffer : buffers_) {
      buffer.memory.resize(bufferBytes);
      const auto number = device_->Prepare(buffer.memory);
      if (!number) return false;
      buffer.number = *number;
    }
    return true;
  }

  WaveOutDevice& Device() const { return *device_; }

  // Refills every buffer the device has finished with (or not yet been given) from `bytes` and
  // queues it; false if the device refused one (it went away).
  bool Feed(StreamBytes& bytes) {
    for (Buffer& buffer : buffers_) {
      if (buffer.queued && !device_->Done(buffer.number)) continue;
      buffer.queued = false;
      std::size_t filled = 0;
      while (filled < buffer.memory.size()) {
        const auto piece = bytes.Peek(buffer.memory.size() - filled);
        if (piece.empty()) break;
        std::copy(piece.begin(), piece.end(), buffer.memory.begin() + std::ptrdiff_t(filled));
        bytes.Take(piece.size());
        filled += piece.size();
      }
      if (filled == 0) continue;
      if (!device_->Write(buffer.number, filled)) return false;
      buffer.queued = true;
    }
    return true;
  }

  // Whether the device has finished with every buffer queued.
  bool Drained() const {
    return std::none_of(buffers_.begin(), buffers_.end(), [this](const Buffer& buffer) {
      return buffer.queued && !device_->Done(buffer.number);
    });
  }

  // How many frames the device has played since it was opened.
  std::optional<std::uint64_t> FramesPlayed() const {
    const auto played = device_->Played();
    if (!played) return std::nullopt;
    return played->unit == WaveOutDevice::Position::Unit::Bytes ? played->count / frameBytes_
                                                                : played->count;
  }

 private:
  struct Buffer {
    std::vector<std::byte> memory;
    std::size_t number = 0;  // the device's
    bool queued = false;
  };

  std::unique_ptr<WaveOutDevice> device_;
  std::size_t frameBytes_ = 1;
  std::array<Buffer, BufferCount> buffers_;
};

WaveOutAudioOutput::WaveOutAudioOutput(Poster post, DeviceMaker makeDevice)
    : makeDevice_(std::move(makeDevice)), reports_(std::move(post)), thread_([this] { Run(); }) {}

WaveOutAudioOutput::~WaveOutAudioOutput() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
    next_.reset();
    WakeUp();
  }
  // The thread closes the device before it ends; nothing it does waits for the device.
  thread_.join();
}

void WaveOutAudioOutput::Play(std::shared_ptr<const PcmClip> clip, Playback how,
                              FailureHandler onFailure, EndHandler onEnd) {
  const std::uint64_t ticket = reports_.Begin(std::move(onFailure), std::move(onEnd));
  auto next = std::make_unique<Clip>(Clip{std::move(clip), how, ticket, 0});
  const std::lock_guard lock(mutex_);
  next->request = ++request_;
  next_ = std::move(next);
  WakeUp();
}

void WaveOutAudioOutput::Stop() {
  reports_.Cancel();
  const std::lock_guard lock(mutex_);
  ++request_;
  next_.reset();
  WakeUp();
}

void WaveOutAudioOutput::WakeUp() {
  if (queue_) queue_->Device().Wake();
  changed_.notify_one();
}

std::optional<std::size_t> WaveOutAudioOutput::PlayedPosition() const {
  const std::lock_guard lock(mutex_);
  // A Play or Stop since the clip was taken up ends it at once, however soon the device is closed.
  if (!queue_ || heard_->request != request_) return std::nullopt;
  const PcmClip& clip = *heard_->pcm;
  const auto frame = queue_->FramesPlayed();
  if (!frame || clip.channels <= 0) return std::nullopt;
  return ClipFrameHeard(*frame, clip.samples.size() / static_cast<std::size_t>(clip.channels),
                        clip.sampleRate, heard_->how);
}

void WaveOutAudioOutput::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || next_; });
    if (quit_) return;
    Clip clip = std::move(*std::exchange(next_, nullptr));
    PlayOn(std::move(clip), lock);
  }
}

// Called and returns with the lock held; lets go of it while working out or waiting for sound.
void WaveOutAudioOutput::PlayOn(Clip clip, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  std::unique_ptr<SampleStream> sound;
  try {
    sound = OpenStream(clip.pcm, clip.how);
  } catch (const LibraryError& error) {  // the time-stretching library is missing
    std::fprintf(stderr, "The recitation cannot be played: %s\n", error.what());
  }
  auto queue = std::make_unique<Queue>(makeDevice_());
  std::optional<StreamBytes> bytes;
  bool working = false;
  if (sound) {
    const int sampleRate = sound->SampleRate(), channels = sound->Channels();
    bytes.emplace(std::move(sound), TrailingSilenceMs);
    working = queue->Open(sampleRate, channels);
  }
  lock.lock();
  if (!working) {
    reports_.PostFailure(clip.ticket);
  } else {
    // Told before the first buffer is queued: the device plays it at once, while the rest of the
    // queue is still worked out (slowly, for a slowed clip).
    queue_ = queue.get();
    heard_ = &clip;
    while (request_ == clip.request && !quit_) {
      lock.unlock();
      const bool fed = queue->Feed(*bytes);
      // Every byte queued, the trailing silence too, and every buffer back from the device.
      const bool heard = fed && bytes->AtEnd() && queue->Drained();
      if (fed && !heard) queue->Device().Wait(WakeMs);
      lock.lock();
      if (!fed) reports_.PostFailure(clip.ticket);
      if (heard) reports_.PostEnd(clip.ticket);
      if (!fed || heard) break;
    }
    queue_ = nullptr;
    heard_ = nullptr;
  }
  // Closed before the next clip opens it again, without the lock: closing may take a moment.
  lock.unlock();
  queue.reset();
  bytes.reset();
  lock.lock();
}

}  // namespace nadrasil
