// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/images.h"

namespace nadrasil {

// The program's fixed colours.
inline constexpr Rgb Paper{227, 225, 219};  // chapter windows and frames
inline constexpr Rgb Face{235, 233, 228};   // commentary box, back button, recitation box
inline constexpr Rgb InkDeep{96, 86, 60};
inline constexpr Rgb InkSoft{101, 90, 63};

}  // namespace nadrasil
