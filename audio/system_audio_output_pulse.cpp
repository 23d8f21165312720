// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/pulse_audio_output.h"
#include "audio/system_audio_output.h"

namespace nadrasil {

// The Linux build's output, through the sound server; it takes no constructor arguments.
std::unique_ptr<AudioOutput> MakeSystemAudioOutput() {
  return std::make_unique<PulseAudioOutput>();
}

}  // namespace nadrasil
