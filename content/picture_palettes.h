// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "content/images.h"

namespace nadrasil {

// The standard 16-colour palette, in index order, that both images of the window icon carry.
// clang-format off
inline constexpr std::array<Rgb, 16> StandardPalette{{
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};
// clang-format on

// The colours the speaker picture is drawn in: white ground, yellow and dark yellow cone,
// silver, grey and black.
inline constexpr std::array<Rgb, 6> SpeakerColours{{
    {255, 255, 255},
    {255, 255, 0},
    {191, 191, 0},
    {192, 192, 192},
    {128, 128, 128},
    {0, 0, 0},
}};

}  // namespace nadrasil
