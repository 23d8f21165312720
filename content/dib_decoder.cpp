// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/byte_reader.h"
#include "content/decoders.h"
#include "content/picture_sizes.h"

namespace nadrasil {

// Decodes a headerless 24-bit bitmap into a top-down RGB image, throwing ContentError unless the
// info header is 40 bytes, both dimensions are 1 to SpeakerPictureSize, and the header gives one
// plane, 24 bits and no compression; a negative (top-down) height is refused. Pixel rows start
// right after the header and are padded to 4 bytes: width 5 gives 15 bytes, so stride 16. Output
// row y reads stored row height-1-y, and each pixel's blue-green-red bytes are swapped to
// red-green-blue.
RgbImage DecodeDib24(Bytes dib) {
  constexpr std::uint32_t InfoHeaderSize = 40;
  const ByteReader in(dib);
  if (in.U32(0) != InfoHeaderSize) throw ContentError("bitmap header is not 40 bytes");
  const int width = in.I32(4);
  const int height = in.I32(8);  // positive: rows bottom to top
  if (width <= 0 || width > SpeakerPictureSize.width || height <= 0 ||
      height > SpeakerPictureSize.height)
    throw ContentError("bitmap is " + std::to_string(width) + "x" + std::to_string(height) +
                       ", not 1 to " + std::to_string(SpeakerPictureSize.width) + "x" +
                       std::to_string(SpeakerPictureSize.height) + " pixels, bottom-up");
  if (in.U16(12) != 1 || in.U16(14) != 24 || in.U32(16) != 0)
    throw ContentError("bitmap is not an uncompressed 24-bit picture");

  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  const Bytes rows = in.Slice(InfoHeaderSize, stride * height);
  RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const Bytes row = rows.subspan((height - 1 - y) * stride, stride);
    for (int x = 0; x < width; ++x) {
      std::uint8_t* out = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      out[0] = row[x * 3 + 2];
      out[1] = row[x * 3 + 1];
      out[2] = row[x * 3];
    }
  }
  return image;
}

}  // namespace nadrasil
