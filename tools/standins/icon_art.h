// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace nadrasil::tools {

// A small picture as one letter per pixel, rows from the top.
struct PixelArt {
  int width = 0;
  int height = 0;
  std::string pixels;

  char At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Letters of the window icon: black, white and transparent.
inline constexpr char IconBlack = '#', IconWhite = 'o', IconClear = '.';

// The window icon at 32 or 16 pixels: a page with lines of writing held by a hand reaching in
// from the upper left.
PixelArt WindowIconArt(int size);

// Letters of the speaker picture, one per allowed colour.
inline constexpr char SpeakerWhite = '.', SpeakerYellow = 'Y', SpeakerDarkYellow = 'y',
                      SpeakerSilver = 's', SpeakerGrey = 'g', SpeakerBlack = '#';

// The 32 x 32 loudspeaker facing right with sound lines in front of it.
PixelArt SpeakerArt();

}  // namespace nadrasil::tools
