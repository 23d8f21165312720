// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Windows only: include after <windows.h> and <mmsystem.h>.
#include <cstdint>

namespace nadrasil {

// The format wave-out and wave-in are opened with: 16-bit samples, interleaved.
inline WAVEFORMATEX PcmWaveFormat(int sampleRate, int channels) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = static_cast<DWORD>(sampleRate);
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(channels * sizeof(std::int16_t));
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  return format;
}

}  // namespace nadrasil
