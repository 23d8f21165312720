// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <array>

#include "content/images.h"

namespace nadrasil {

// Decoded pictures of the content store as Qt sees them, pixel for pixel.
QImage ToQImage(const RgbImage& image);

// The icon's transparency mask becomes the alpha channel.
QImage ToQImage(const IconImage& icon);

QIcon ToQIcon(const std::array<IconImage, 2>& images);

}  // namespace nadrasil
