// SPDX-License-Identifier: GPL-3.0-or-later
// The icon decoder on any bytes.
#include "content/content_error.h"
#include "content/decoders.h"
#include "content/picture_sizes.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nadrasil;
  try {
    // A file that decodes yields between one and WindowIconImageCount images. A ContentError
    // refusal is swallowed as expected.
    const std::vector<IconImage> images = DecodeIco({data, size});
    NADRASIL_FUZZ_CHECK(!images.empty() && images.size() <= std::size_t(WindowIconImageCount));
    for (const IconImage& icon : images) {
      // The sides are widened before multiplying, so the product cannot overflow int.
      const std::size_t pixels = std::size_t(icon.image.width) * std::size_t(icon.image.height);
      NADRASIL_FUZZ_CHECK(icon.image.width <= LargestIconSide &&
                          icon.image.height <= LargestIconSide);
      // Colour takes three bytes per pixel, and transparency takes one entry per pixel.
      NADRASIL_FUZZ_CHECK(icon.image.pixels.size() == 3 * pixels &&
                          icon.transparent.size() == pixels);
    }
  } catch (const ContentError&) {
  }
  return 0;
}
