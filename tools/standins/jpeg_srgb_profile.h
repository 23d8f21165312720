// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace nadrasil::tools {

// An sRGB ICC profile described as "sRGB IEC61966-2.1", with a fixed creation date and its
// profile ID filled in, so that it is byte for byte the same on every run.
std::vector<std::uint8_t> StandinSrgbProfile();

}  // namespace nadrasil::tools
