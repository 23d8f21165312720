// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wave_in_windows.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include "audio/pcm_wave_format.h"

#include <cstdint>
#include <cstdio>
#include <deque>

namespace nadrasil {
namespace {

// Each call is the wave-in call of the same name, and nothing more: what is done with them is
// WaveInAudioInput's, and tested on every platform.
class WindowsWaveIn : public WaveInDevice {
 public:
  // The event is auto-reset and starts unsignalled. If it cannot be made, event_ is null and Open
  // refuses.
  WindowsWaveIn() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  // The device resets and closes itself on destruction. Reset and Close do nothing once handle_ is
  // null, so calling them again after an earlier Close has no effect.
  ~WindowsWaveIn() override {
    Reset();
    Close();
    if (event_) CloseHandle(event_);
  }
  WindowsWaveIn(const WindowsWaveIn&) = delete;
  WindowsWaveIn& operator=(const WindowsWaveIn&) = delete;

  bool Open(int sampleRate, int channels) override {
    if (!event_) return false;
    const WAVEFORMATEX format = PcmWaveFormat(sampleRate, channels);
    // The device signals event_ each time it gives a buffer back, and Wait blocks on that signal.
    const MMRESULT opened = waveInOpen(&handle_, WAVE_MAPPER, &format,
                                       reinterpret_cast<DWORD_PTR>(event_), 0, CALLBACK_EVENT);
    if (opened == MMSYSERR_NOERROR) return true;
    // Clearing the handle makes Reset and Close skip a device that never opened.
    handle_ = nullptr;
    std::fprintf(stderr, "Recitations cannot be heard: no microphone (%u)\n", opened);
    return false;
  }

  std::optional<std::size_t> Prepare(std::span<std::byte> memory) override {
    // A buffer's number is its place among the headers, counted from 0 in the order prepared. A
    // refused header is removed, so the numbers stay without gaps.
    WAVEHDR& header = headers_.emplace_back();  // a deque: the headers before it stay in place
    header.lpData = reinterpret_cast<LPSTR>(memory.data());
    header.dwBufferLength = static_cast<DWORD>(memory.size());
    if (waveInPrepareHeader(handle_, &header, sizeof header) == MMSYSERR_NOERROR)
      return headers_.size() - 1;
    headers_.pop_back();
    return std::nullopt;
  }

  bool Add(std::size_t buffer) override {
    WAVEHDR& header = headers_[buffer];
    // The done flag and byte count are cleared before queuing, so Done stays false until the
    // device hands this buffer back again.
    header.dwBytesRecorded = 0;
    header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
    return waveInAddBuffer(handle_, &header, sizeof header) == MMSYSERR_NOERROR;
  }

  bool Start() override { return waveInStart(handle_) == MMSYSERR_NOERROR; }

  bool Done(std::size_t buffer) const override { return headers_[buffer].dwFlags & WHDR_DONE; }

  std::size_t Recorded(std::size_t buffer) const override {
    return headers_[buffer].dwBytesRecorded;
  }

  void Reset() override {
    if (handle_) waveInReset(handle_);
  }

  void Close() override {
    if (!handle_) return;
    // Every header is unprepared before closing. Clearing them makes the next Prepare number from
    // 0 again.
    for (WAVEHDR& header : headers_) waveInUnprepareHeader(handle_, &header, sizeof header);
    headers_.clear();
    waveInClose(handle_);
    handle_ = nullptr;
  }

  // A timeout, a Wake and a returned buffer all end the wait alike; the caller then checks Done
  // for each buffer.
  void Wait(int ms) override { WaitForSingleObject(event_, static_cast<DWORD>(ms)); }
  void Wake() override { SetEvent(event_); }

 private:
  HANDLE event_;
  HWAVEIN handle_ = nullptr;
  std::deque<WAVEHDR> headers_;
};

}  // namespace

std::unique_ptr<WaveInDevice> MakeWindowsWaveIn() { return std::make_unique<WindowsWaveIn>(); }

}  // namespace nadrasil
