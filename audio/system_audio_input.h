// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "audio/audio_input.h"

namespace nadrasil {

// The microphone of the platform the program was built for (chosen when the build is
// configured): the sound server's default source on Linux, wave-in on Windows. Loads what it needs
// and starts a thread, so make it when the learner first asks to be listened to. Needs a running
// QCoreApplication; reports on its thread.
std::unique_ptr<AudioInput> MakeSystemAudioInput();

}  // namespace nadrasil
