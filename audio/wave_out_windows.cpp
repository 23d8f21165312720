// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wave_out_windows.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include "audio/pcm_wave_format.h"

#include <cstdio>
#include <deque>

namespace nadrasil {
namespace {

// Each call is the wave-out call of the same name, and nothing more: what is done with them is
// WaveOutAudioOutput's, and tested on every platform.
class WindowsWaveOut : public WaveOutDevice {
 public:
  // An auto-reset event that starts unsignalled. If it cannot be made, event_ stays null and Open
  // refuses the device.
  WindowsWaveOut() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~WindowsWaveOut() override {
    // Reset comes first because waveOutClose fails while buffers are still queued; Reset hands
    // them back. Both calls do nothing if no device was opened.
    Reset();
    Close();
    if (event_) CloseHandle(event_);
  }
  WindowsWaveOut(const WindowsWaveOut&) = delete;
  WindowsWaveOut& operator=(const WindowsWaveOut&) = delete;

  bool Open(int sampleRate, int channels) override {
    if (!event_) return false;
    const WAVEFORMATEX format = PcmWaveFormat(sampleRate, channels);
    // With CALLBACK_EVENT the device signals event_ each time it finishes a buffer, and Wait
    // blocks on that signal.
    const MMRESULT opened = waveOutOpen(&handle_, WAVE_MAPPER, &format,
                                        reinterpret_cast<DWORD_PTR>(event_), 0, CALLBACK_EVENT);
    if (opened == MMSYSERR_NOERROR) return true;
    // Cleared so that Reset and Close skip a handle that never opened.
    handle_ = nullptr;
    std::fprintf(stderr, "Recitations cannot be heard: no sound output device (%u)\n", opened);
    return false;
  }

  std::optional<std::size_t> Prepare(std::span<std::byte> memory) override {
    WAVEHDR& header = headers_.emplace_back();  // a deque: the headers before it stay in place
    header.lpData = reinterpret_cast<LPSTR>(memory.data());
    header.dwBufferLength = static_cast<DWORD>(memory.size());
    // A buffer's number is its index in headers_, so numbers run 0, 1, 2 in the order the buffers
    // were prepared.
    if (waveOutPrepareHeader(handle_, &header, sizeof header) == MMSYSERR_NOERROR)
      return headers_.size() - 1;
    // Dropping the refused header keeps the numbers contiguous with the deque's indices.
    headers_.pop_back();
    return std::nullopt;
  }

  bool Write(std::size_t buffer, std::size_t bytes) override {
    WAVEHDR& header = headers_[buffer];
    // The length is cut to what this write carries, so a final partial buffer plays only its
    // filled bytes.
    header.dwBufferLength = static_cast<DWORD>(bytes);
    // WHDR_DONE is cleared before writing, so Done reports only the end of this write and not a
    // previous one.
    header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
    return waveOutWrite(handle_, &header, sizeof header) == MMSYSERR_NOERROR;
  }

  bool Done(std::size_t buffer) const override { return headers_[buffer].dwFlags & WHDR_DONE; }

  std::optional<Position> Played() const override {
    MMTIME time{};
    time.wType = TIME_BYTES;
    if (waveOutGetPosition(handle_, &time, sizeof time) != MMSYSERR_NOERROR) return std::nullopt;
    // A driver may keep another unit than the one asked for, and says which.
    if (time.wType == TIME_BYTES) return Position{Position::Unit::Bytes, time.u.cb};
    if (time.wType == TIME_SAMPLES) return Position{Position::Unit::Samples, time.u.sample};
    return std::nullopt;
  }

  void Reset() override {
    if (handle_) waveOutReset(handle_);
  }

  void Close() override {
    if (!handle_) return;
    // Every header is unprepared before the close. Clearing the deque makes a later Open number
    // its buffers from 0 again.
    for (WAVEHDR& header : headers_) waveOutUnprepareHeader(handle_, &header, sizeof header);
    headers_.clear();
    waveOutClose(handle_);
    handle_ = nullptr;
  }

  // Timeout and signal are treated alike. Because the event auto-resets, one finished buffer or
  // one Wake releases one Wait.
  void Wait(int ms) override { WaitForSingleObject(event_, static_cast<DWORD>(ms)); }
  void Wake() override { SetEvent(event_); }

 private:
  HANDLE event_;
  HWAVEOUT handle_ = nullptr;
  std::deque<WAVEHDR> headers_;
};

}  // namespace

std::unique_ptr<WaveOutDevice> MakeWindowsWaveOut() { return std::make_unique<WindowsWaveOut>(); }

}  // namespace nadrasil
