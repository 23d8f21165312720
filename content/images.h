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

// Rows from top to bottom, one 32-bit word per pixel holding 0xffRRGGBB in the machine's own byte
// order: the layout of a screen's pixel buffer, so a picture decoded this way is shown as it is.
struct Xrgb32Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Rgb PixelAt(int x, int y) const {
    const std::uint32_t word = pixels[static_cast<std::size_t>(y) * width + x];
    return {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word)};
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
