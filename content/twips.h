// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace nadrasil {

// The windows are laid out in twips for a screen of 96 dots per inch, where a pixel is 15 twips.
inline constexpr int TwipsPerPixel = 15;

// A rectangle measured from the top-left corner of its container, in twips.
struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

// The layout's twip figures are whole pixels; a stray remainder is dropped, as the screen would.
constexpr int PixelsFromTwips(int twips) { return twips / TwipsPerPixel; }

}  // namespace nadrasil
