// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

namespace nadrasil::tools {

// Encodes a picture the way every built-in JPEG is stored: baseline sequential, 8-bit Y Cb Cr at
// full resolution, JFIF 1.02 at 72 dpi, an Adobe marker naming the YCbCr transform and an
// embedded "sRGB IEC61966-2.1" profile. The same picture always gives the same bytes.
std::vector<std::uint8_t> EncodeStandinJpeg(const QImage& picture);

}  // namespace nadrasil::tools
