// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "audio/wave_out_device.h"

namespace nadrasil {

// Windows' default output device through its own wave-out calls, not yet opened (Windows only).
std::unique_ptr<WaveOutDevice> MakeWindowsWaveOut();

}  // namespace nadrasil
