// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nadrasil::floors {

struct BarePicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel
};

// libjpeg-turbo and nothing else: the least that turning a JPEG into RGB rows can cost. A
// broken file ends the process through libjpeg's own error exit.
BarePicture BareDecodeJpeg(const std::uint8_t* jpeg, std::size_t size);

}  // namespace nadrasil::floors
