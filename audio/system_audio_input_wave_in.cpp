// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/interface_thread.h"
#include "audio/system_audio_input.h"
#include "audio/wave_in_audio_input.h"
#include "audio/wave_in_windows.h"

namespace nadrasil {

// Reports go through PostToInterfaceThread, and each capture gets a new, unopened device from
// MakeWindowsWaveIn.
std::unique_ptr<AudioInput> MakeSystemAudioInput() {
  return std::make_unique<WaveInAudioInput>(&PostToInterfaceThread, &MakeWindowsWaveIn);
}

}  // namespace nadrasil
