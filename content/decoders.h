// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "content/asset_id.h"
#include "content/images.h"

namespace nadrasil {

// Format decoders for the stored assets. Each throws ContentError, with a message that says what
// is wrong but not which asset it is (the caller knows that), for bytes it cannot decode.

// Baseline JPEG no larger than LargestJpeg to 8-bit RGB through libjpeg-turbo.
RgbImage DecodeJpeg(Bytes jpeg);
// The same, straight into the layout a screen takes, with no RGB copy on the way.
Xrgb32Image DecodeJpegToXrgb32(Bytes jpeg);

// Every image of an ICO file in directory order; 4-bit palette images with a 1-bit mask, at most
// WindowIconImageCount of them, none wider or taller than LargestIconSide.
std::vector<IconImage> DecodeIco(Bytes ico);

// A bottom-up, uncompressed 24-bit device-independent bitmap: a 40-byte info header, then pixels;
// no larger than SpeakerPictureSize.
RgbImage DecodeDib24(Bytes dib);

// Windows-1256 to UTF-16, one character per byte, nothing else changed.
std::u16string DecodeWindows1256(Bytes text);

}  // namespace nadrasil
