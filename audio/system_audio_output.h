// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "audio/audio_output.h"

namespace nadrasil {

// The sound output of the platform the program was built for (chosen when the build is
// configured): the sound server's on Linux, wave-out on Windows. Needs a running
// QCoreApplication; reports failures on its thread.
std::unique_ptr<AudioOutput> MakeSystemAudioOutput();

}  // namespace nadrasil
