// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <array>

#include "content/images.h"

namespace nadrasil {

// Decoded pictures of the content store as Qt sees them, pixel for pixel.
QImage ToQImage(RgbImage image);
QImage ToQImage(Xrgb32Image image);

// The icon's transparency mask becomes the alpha channel.
QImage ToQImage(const IconImage& icon);

// The picture for a screen with the given device pixel ratio: the same size in the layout, scaled
// smoothly to the screen's pixels. At a ratio of 1 it is the picture, pixel for pixel.
// Given an image in the screen's own layout at a ratio of 1, the pixmap shares its pixels.
QPixmap ScaledForScreen(QImage image, qreal device_pixel_ratio);

QIcon ToQIcon(const std::array<IconImage, 2>& images);

}  // namespace nadrasil
