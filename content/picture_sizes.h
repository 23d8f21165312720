// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

namespace nadrasil {

struct PixelSize {
  int width;
  int height;
};

// The pixel sizes of the built-in pictures.
inline constexpr PixelSize MainArtSize{573, 449};
inline constexpr PixelSize VerseImageSize{554, 162};
inline constexpr int VerseRowHeight = 32;  // each verse row of a verse picture, closed by its rule
// The rule between a verse row's two half-lines, down the verse rows of a verse picture; the
// picture's edges are ruled too. Every rule is one pixel wide.
inline constexpr int VerseMiddleRuleX = 277;
// The most verse rows a verse picture has room for.
inline constexpr int VerseRowsAtMost = VerseImageSize.height / VerseRowHeight;  // 5
inline constexpr PixelSize SpeakerPictureSize{32, 32};
inline constexpr int WindowIconImageCount = 2;
inline constexpr int LargestIconSide = 32;  // the 32 x 32 image; the other is 16 x 16

// The decoders refuse a picture that declares more than this before they allocate anything for
// it: no built-in picture is wider or taller, and a made-up header must not cost gigabytes.
inline constexpr PixelSize LargestJpeg{std::max(MainArtSize.width, VerseImageSize.width),
                                       std::max(MainArtSize.height, VerseImageSize.height)};

}  // namespace nadrasil
