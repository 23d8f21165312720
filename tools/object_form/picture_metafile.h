// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "content/asset_id.h"

namespace nadrasil::tools {

// A Windows metafile (the in-memory form, no placeable header) that draws a device-independent
// bitmap of `width` x `height` pixels stretched over a window of `extentX` x `extentY` logical
// units at the origin. A host maps that window onto the rectangle it shows the picture in.
std::vector<std::uint8_t> PictureMetafile(Bytes dib, int width, int height, int extentX,
                                          int extentY);

}  // namespace nadrasil::tools
