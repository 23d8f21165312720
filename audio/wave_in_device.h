// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace nadrasil {

// The calls of Windows' wave-in interface that WaveInAudioInput makes on the default input
// device, opened for one capture: Windows' own (audio/wave_in_windows.h), or a test's stand-in.
// Wake may be called from any thread; the rest from the input's sound thread.
class WaveInDevice {
 public:
  virtual ~WaveInDevice() = default;

  // waveInOpen for 16-bit samples; false, with the reason on standard error, if it cannot.
  virtual bool Open(int sampleRate, int channels) = 0;
  // waveInPrepareHeader for a buffer that stays in place until Close: the buffer's number for Add
  // and Done, or nothing if the device refused it.
  virtual std::optional<std::size_t> Prepare(std::span<std::byte> memory) = 0;
  // waveInAddBuffer of a whole prepared buffer, for the device to fill; false if the device
  // refused it (it went away).
  virtual bool Add(std::size_t buffer) = 0;
  // waveInStart; false if the device refused.
  virtual bool Start() = 0;
  // The buffer's WHDR_DONE: the device has given it back since it was last added.
  virtual bool Done(std::size_t buffer) const = 0;
  // The buffer's dwBytesRecorded: how much of it the device filled before giving it back.
  virtual std::size_t Recorded(std::size_t buffer) const = 0;
  // waveInReset: recording stops and every buffer added comes back at once, filled or not.
  virtual void Reset() = 0;
  // Unprepares the buffers and closes the device (waveInClose).
  virtual void Close() = 0;

  // Waits until the device gives a buffer back (its done event), Wake is called, or `ms` pass.
  virtual void Wait(int ms) = 0;
  virtual void Wake() = 0;
};

}  // namespace nadrasil
