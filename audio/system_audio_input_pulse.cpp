// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/pulse_audio_input.h"
#include "audio/system_audio_input.h"

namespace nadrasil {

// The Linux build's microphone: the sound server's default source, through PulseAudioInput.
std::unique_ptr<AudioInput> MakeSystemAudioInput() { return std::make_unique<PulseAudioInput>(); }

}  // namespace nadrasil
