// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/standins/icon_art.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace nadrasil::tools {
namespace {

struct Box {
  int left, top, right, bottom;  // inclusive
};

// One size of the window icon: the page, its lines of writing (right-aligned, as Arabic is
// written, each starting at its own x) and the hand, sleeve and cuff coming in from the corner,
// its thumb over the page's edge.
struct IconDesign {
  int size;
  Box page;
  int writingRight;
  std::vector<std::pair<int, int>> writing;  // (y, left x)
  std::vector<std::string_view> hand;        // drawn from the top-left corner
};

const std::array<IconDesign, 2> IconDesigns{{
    {32,
     {11, 6, 29, 30},
     26,
     {{12, 17}, {15, 14}, {18, 15}, {21, 14}, {24, 18}, {27, 20}},
     {
         "##..............",
         "oo#.............",
         "ooo#............",
         "#ooo#...........",
         "o#ooo##.........",
         "#o#oooo##.......",
         ".#oooooooo##....",
         "..#oooooooooo#..",
         "..#ooooo####o#..",
         "...#ooooooo#....",
         "...#oo#ooo#.....",
         "....#o#oo#......",
         ".....###.#......",
     }},
    {16,
     {5, 3, 14, 15},
     12,
     {{5, 9}, {7, 8}, {9, 9}, {11, 8}, {13, 10}},
     {
         "##......",
         "oo#.....",
         "#oo##...",
         ".#oooo#.",
         "..#oooo#",
         "...#oo#.",
         "....##..",
     }},
}};

PixelArt Blank(int width, int height, char fill) {
  return {width, height, std::string(static_cast<std::size_t>(width) * height, fill)};
}

void Put(PixelArt& art, int x, int y, char letter) {
  art.pixels[static_cast<std::size_t>(y) * art.width + x] = letter;
}

void FillBox(PixelArt& art, const Box& box, char letter) {
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x) Put(art, x, y, letter);
}

void Overlay(PixelArt& art, const std::vector<std::string_view>& rows, char skip) {
  for (int y = 0; y < static_cast<int>(rows.size()); ++y)
    for (int x = 0; x < static_cast<int>(rows[y].size()); ++x)
      if (rows[y][x] != skip) Put(art, x, y, rows[y][x]);
}

}  // namespace

PixelArt WindowIconArt(int size) {
  for (const IconDesign& design : IconDesigns) {
    if (design.size != size) continue;
    PixelArt art = Blank(size, size, IconClear);
    FillBox(art, design.page, IconBlack);
    const Box& p = design.page;
    FillBox(art, {p.left + 1, p.top + 1, p.right - 1, p.bottom - 1}, IconWhite);
    for (const auto& [y, left] : design.writing)
      FillBox(art, {left, y, design.writingRight, y}, IconBlack);
    Overlay(art, design.hand, IconClear);
    return art;
  }
  throw std::invalid_argument("icons: no design for this icon size");
}

PixelArt SpeakerArt() {
  constexpr int Size = 32;
  constexpr double CentreY = 15.5;
  PixelArt art = Blank(Size, Size, SpeakerWhite);
  // The magnet housing at the back.
  const Box back{4, 12, 9, 19};
  FillBox(art, back, SpeakerBlack);
  FillBox(art, {5, 13, 8, 15}, SpeakerYellow);
  FillBox(art, {5, 16, 8, 18}, SpeakerDarkYellow);
  FillBox(art, {5, 13, 5, 18}, SpeakerSilver);
  // The cone, widening to the right up to its rim at x = 18.
  for (int x = 10; x <= 18; ++x) {
    const int half = 4 + (x - 10);  // pixels above and below the centre line
    const int top = static_cast<int>(CentreY + 0.5) - half - 1,
              bottom = static_cast<int>(CentreY - 0.5) + half + 1;
    for (int y = top; y <= bottom; ++y) {
      char letter = y < CentreY ? SpeakerYellow : SpeakerDarkYellow;
      if (y == top || y == bottom || x == 18)
        letter = SpeakerBlack;
      else if (x == 17)
        letter = SpeakerGrey;  // the rim's shadow
      Put(art, x, y, letter);
    }
  }
  // Sound lines: arcs around the cone's mouth.
  for (const double radius : {5.0, 9.0, 13.0}) {
    for (int y = 0; y < Size; ++y) {
      for (int x = 19; x < Size; ++x) {
        const double dx = x - 18.0, dy = y - CentreY;
        const double distance = std::sqrt(dx * dx + dy * dy);
        const bool inFront = std::abs(dy) < 0.62 * dx;
        if (inFront && std::abs(distance - radius) < 0.6) Put(art, x, y, SpeakerGrey);
      }
    }
  }
  return art;
}

}  // namespace nadrasil::tools
