// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wave_out_audio_output.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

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
// its mixer has taken it would otherwise lose the clip's tail on closing. (Under Wine the tail
// arrives whole either way.)
constexpr int TrailingSilenceMs = 200;
// A second of sound queued at the device, in ten buffers: a sound thread held up by a busy
// computer (or Wine's own, which passes the sound on) still finds sound waiting. The first buffer
// is heard as soon as it is queued, so the depth costs no delay; Stop drops the queue at once.
constexpr int BufferMs = 100;
constexpr std::size_t BufferCount = 10;
// How long the sound thread sleeps at most between two looks at the device.
constexpr DWORD WakeMs = 100;

}  // namespace

struct WaveOutAudioOutput::Clip {
  std::shared_ptr<const PcmClip> pcm;
  Playback how;
  std::uint64_t ticket = 0;
  std::uint64_t request = 0;
};

// The default output device, opened for one clip, with the buffers queued on it.
class WaveOutAudioOutput::Device {
 public:
  Device() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~Device() {
    if (handle_) {
      waveOutReset(handle_);  // every queued buffer comes back at once, played or not
      for (WAVEHDR& header : headers_)
        if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(handle_, &header, sizeof header);
      waveOutClose(handle_);
    }
    if (event_) CloseHandle(event_);
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Opens the device for 16-bit samples; false, with the reason on standard error, if it cannot.
  bool Open(int sampleRate, int channels) {
    if (!event_) return false;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(sampleRate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(channels * sizeof(std::int16_t));
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    const MMRESULT opened = waveOutOpen(&handle_, WAVE_MAPPER, &format,
                                        reinterpret_cast<DWORD_PTR>(event_), 0, CALLBACK_EVENT);
    if (opened != MMSYSERR_NOERROR) {
      handle_ = nullptr;
      std::fprintf(stderr, "Recitations cannot be heard: no sound output device (%u)\n", opened);
      return false;
    }
    blockAlign_ = format.nBlockAlign;
    const std::size_t bufferBytes = format.nAvgBytesPerSec * BufferMs / 1000;
    for (std::size_t i = 0; i < BufferCount; ++i) {
      buffers_[i].resize(bufferBytes);
      headers_[i].lpData = reinterpret_cast<LPSTR>(buffers_[i].data());
      headers_[i].dwBufferLength = static_cast<DWORD>(bufferBytes);
      if (waveOutPrepareHeader(handle_, &headers_[i], sizeof headers_[i]) != MMSYSERR_NOERROR)
        return false;
    }
    return true;
  }

  HANDLE Event() const { return event_; }

  // Refills every buffer the device has played (or not yet been given) from `bytes` and queues
  // it; false if the device refused one (it went away).
  bool Feed(StreamBytes& bytes) {
    for (std::size_t i = 0; i < BufferCount; ++i) {
      if (queued_[i] && !(headers_[i].dwFlags & WHDR_DONE)) continue;
      queued_[i] = false;
      std::size_t filled = 0;
      while (filled < buffers_[i].size()) {
        const auto piece = bytes.Peek(buffers_[i].size() - filled);
        if (piece.empty()) break;
        std::copy(piece.begin(), piece.end(), buffers_[i].begin() + filled);
        bytes.Take(piece.size());
        filled += piece.size();
      }
      if (filled == 0) continue;
      headers_[i].dwBufferLength = static_cast<DWORD>(filled);
      headers_[i].dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
      if (waveOutWrite(handle_, &headers_[i], sizeof headers_[i]) != MMSYSERR_NOERROR) return false;
      queued_[i] = true;
    }
    return true;
  }

  // Whether every buffer queued has been played.
  bool Drained() const {
    for (std::size_t i = 0; i < BufferCount; ++i)
      if (queued_[i] && !(headers_[i].dwFlags & WHDR_DONE)) return false;
    return true;
  }

  // How many samples (per channel) of what was queued have been played.
  std::size_t SamplesHeard() const {
    MMTIME time{};
    time.wType = TIME_BYTES;
    if (waveOutGetPosition(handle_, &time, sizeof time) != MMSYSERR_NOERROR) return 0;
    if (time.wType == TIME_SAMPLES) return time.u.sample;
    return time.wType == TIME_BYTES ? time.u.cb / blockAlign_ : 0;
  }

 private:
  HANDLE event_;
  HWAVEOUT handle_ = nullptr;
  std::size_t blockAlign_ = 1;
  std::array<std::vector<std::byte>, BufferCount> buffers_;
  std::array<WAVEHDR, BufferCount> headers_{};
  std::array<bool, BufferCount> queued_{};
};

WaveOutAudioOutput::WaveOutAudioOutput(Poster post)
    : post_(std::move(post)),
      alive_(std::make_shared<WaveOutAudioOutput*>(this)),
      thread_([this] { Run(); }) {}

WaveOutAudioOutput::~WaveOutAudioOutput() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
    next_.reset();
    if (device_) SetEvent(device_->Event());
  }
  changed_.notify_one();
  // The thread closes the device before it ends; nothing it does waits for the device.
  thread_.join();
}

void WaveOutAudioOutput::Play(std::shared_ptr<const PcmClip> clip, Playback how,
                              FailureHandler onFailure, EndHandler) {
  const std::uint64_t ticket = ++ticket_;
  onFailure_ = std::move(onFailure);
  auto next = std::make_unique<Clip>(Clip{std::move(clip), how, ticket, 0});
  {
    const std::lock_guard lock(mutex_);
    next->request = ++request_;
    next_ = std::move(next);
    if (device_) SetEvent(device_->Event());
  }
  changed_.notify_one();
}

void WaveOutAudioOutput::Stop() {
  ++ticket_;
  onFailure_ = nullptr;
  {
    const std::lock_guard lock(mutex_);
    ++request_;
    next_.reset();
    if (device_) SetEvent(device_->Event());
  }
  changed_.notify_one();
}

std::optional<std::size_t> WaveOutAudioOutput::PlayedPosition() const {
  const std::lock_guard lock(mutex_);
  if (!device_ || !heardClip_ || heardClip_->channels <= 0) return std::nullopt;
  return ClipFrameHeard(device_->SamplesHeard(),
                        heardClip_->samples.size() / static_cast<std::size_t>(heardClip_->channels),
                        heardClip_->sampleRate, heardHow_);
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
  auto device = std::make_unique<Device>();
  std::optional<StreamBytes> bytes;
  bool working = false;
  if (sound) {
    const int sampleRate = sound->SampleRate(), channels = sound->Channels();
    bytes.emplace(std::move(sound), TrailingSilenceMs);
    working = device->Open(sampleRate, channels) && device->Feed(*bytes);
  }
  lock.lock();
  if (!working) {
    PostFailure(clip.ticket);
  } else {
    device_ = device.get();
    heardClip_ = clip.pcm;
    heardHow_ = clip.how;
    while (request_ == clip.request && !quit_) {
      lock.unlock();
      WaitForSingleObject(device->Event(), WakeMs);
      const bool fed = device->Feed(*bytes);
      const bool heard = fed && bytes->AtEnd() && device->Drained();
      lock.lock();
      if (!fed) PostFailure(clip.ticket);
      if (!fed || heard) break;
    }
    device_ = nullptr;
    heardClip_.reset();
  }
  // Closed before the next clip opens it again, without the lock: closing may take a moment.
  lock.unlock();
  device.reset();
  bytes.reset();
  lock.lock();
}

void WaveOutAudioOutput::PostFailure(std::uint64_t ticket) {
  post_([alive = std::weak_ptr(alive_), ticket] {
    if (const auto self = alive.lock()) (*self)->OnFailed(ticket);
  });
}

void WaveOutAudioOutput::OnFailed(std::uint64_t ticket) {
  if (ticket != ticket_ || !onFailure_) return;
  std::exchange(onFailure_, nullptr)();
}

}  // namespace nadrasil
