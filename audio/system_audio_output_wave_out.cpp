// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/interface_thread.h"
#include "audio/system_audio_output.h"
#include "audio/wave_out_audio_output.h"
#include "audio/wave_out_windows.h"

namespace nadrasil {

// The Windows build's wave-out output, with PostToInterfaceThread and MakeWindowsWaveOut as its
// constructor arguments.
std::unique_ptr<AudioOutput> MakeSystemAudioOutput() {
  return std::make_unique<WaveOutAudioOutput>(&PostToInterfaceThread, &MakeWindowsWaveOut);
}

}  // namespace nadrasil
