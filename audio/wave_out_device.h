// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace nadrasil {

// The calls of Windows' wave-out interface that WaveOutAudioOutput makes on the default output
// device, opened for one clip: Windows' own (audio/wave_out_windows.h), or a test's stand-in.
// Wake may be called from any thread, Played from one other thread; the rest from the output's
// sound thread.
class WaveOutDevice {
 public:
  // How far waveOutGetPosition says the device has played since it was opened or reset: in bytes
  // or in samples (per channel), whichever the driver keeps.
  struct Position {
    enum class Unit { Bytes, Samples };
    Unit unit;
    std::uint64_t count;
  };

  virtual ~WaveOutDevice() = default;

  // waveOutOpen for 16-bit samples; false, with the reason on standard error, if it cannot.
  virtual bool Open(int sampleRate, int channels) = 0;
  // waveOutPrepareHeader for a buffer that stays in place until Close: the buffer's number for
  // Write and Done, or nothing if the device refused it.
  virtual std::optional<std::size_t> Prepare(std::span<std::byte> memory) = 0;
  // waveOutWrite of the first `bytes` of a prepared buffer; false if the device refused it (it
  // went away).
  virtual bool Write(std::size_t buffer, std::size_t bytes) = 0;
  // The buffer's WHDR_DONE: the device has finished with what was last written to it.
  virtual bool Done(std::size_t buffer) const = 0;
  // waveOutGetPosition; nothing if the device cannot tell.
  virtual std::optional<Position> Played() const = 0;
  // waveOutReset: every buffer written comes back at once, played or not.
  virtual void Reset() = 0;
  // Unprepares the buffers and closes the device (waveOutClose).
  virtual void Close() = 0;

  // Waits until the device finishes a buffer (its done event), Wake is called, or `ms` pass.
  virtual void Wait(int ms) = 0;
  virtual void Wake() = 0;
};

}  // namespace nadrasil
