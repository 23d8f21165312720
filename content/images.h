// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace nadrasil {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Rows from top to bottom, three bytes per pixel: red, green, blue (sRGB).
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  Rgb PixelAt(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
};

// An RgbImage with one transparency flag per pixel (1 where transparent), rows top to bottom.
struct IconImage {
  RgbImage image;
  std::vector<std::uint8_t> transparent;

  bool IsTransparent(int x, int y) const {
    return transparent[static_cast<std::size_t>(y) * image.width + x] != 0;
  }
};

}  // namespace nadrasil
