// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG decoder on any bytes.
#include "content/content_error.h"
#include "content/decoders.h"
#include "content/picture_sizes.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nadrasil;
  // Each decoder runs in its own try block, so a refusal by the first still lets the second run on
  // the same bytes.
  try {
    const RgbImage image = DecodeJpeg({data, size});
    NADRASIL_FUZZ_CHECK(image.width >= 1 && image.width <= LargestJpeg.width);
    NADRASIL_FUZZ_CHECK(image.height >= 1 && image.height <= LargestJpeg.height);
    // Three bytes per pixel, with both sides widened before multiplying.
    NADRASIL_FUZZ_CHECK(image.pixels.size() ==
                        3 * std::size_t(image.width) * std::size_t(image.height));
  } catch (const ContentError&) {
  }
  try {
    const Xrgb32Image image = DecodeJpegToXrgb32({data, size});
    // The packed image holds one value per pixel, against three bytes in the RGB image.
    NADRASIL_FUZZ_CHECK(image.pixels.size() ==
                        std::size_t(image.width) * std::size_t(image.height));
  } catch (const ContentError&) {
  }
  return 0;
}
