// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "audio/wave_in_device.h"

namespace nadrasil {

// Windows' default input device through its own wave-in calls, not yet opened (Windows only).
std::unique_ptr<WaveInDevice> MakeWindowsWaveIn();

}  // namespace nadrasil
