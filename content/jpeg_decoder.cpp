// SPDX-License-Identifier: GPL-3.0-or-later
#include <bit>
#include <string>

#include "content/content_error.h"
#include "content/decoders.h"
#include "content/jpeg_error_trap.h"
#include "content/picture_sizes.h"

namespace nadrasil {
namespace {

// libjpeg leaves a fatal error by longjmp. The work is split so that the jump is harmless: each
// function that calls setjmp holds no object with a destructor and reads none of its own locals
// after the jump, and everything that outlives the jump (the libjpeg object, the trap, the
// pixels) belongs to the caller, whose frame the jump never crosses.

// Reads the header and works out the output size in `space`; false on a fatal error.
bool ReadHeader(JpegDecompression& d, Bytes jpeg, J_COLOR_SPACE space) {
  if (setjmp(d.trap.escape)) return false;
  jpeg_create_decompress(&d.info);
  jpeg_mem_src(&d.info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&d.info, TRUE);
  d.info.out_color_space = space;
  jpeg_calc_output_dimensions(&d.info);
  return true;
}

// Decodes every row into `pixels`, which holds output_height rows of `stride` bytes.
bool ReadRows(JpegDecompression& d, std::uint8_t* pixels, std::size_t stride) {
  if (setjmp(d.trap.escape)) return false;
  jpeg_start_decompress(&d.info);
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row = pixels + static_cast<std::size_t>(d.info.output_scanline) * stride;
    jpeg_read_scanlines(&d.info, &row, 1);
  }
  jpeg_finish_decompress(&d.info);
  return true;
}

// One layout the decoder writes: libjpeg's colour space for it and the image type that holds it.
template <typename Image>
struct Layout;

template <>
struct Layout<RgbImage> {
  static constexpr J_COLOR_SPACE Space = JCS_RGB;
  static constexpr int BytesPerPixel = 3;
};

// libjpeg-turbo sets the alpha byte of its alpha layouts to 0xff, which is the word's top byte.
template <>
struct Layout<Xrgb32Image> {
  static constexpr J_COLOR_SPACE Space =
      std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
  static constexpr int BytesPerPixel = 4;
};

template <typename Image>
Image Decode(Bytes jpeg) {
  using Pixel = typename decltype(Image::pixels)::value_type;
  constexpr int BytesPerPixel = Layout<Image>::BytesPerPixel;
  constexpr std::size_t ElementsPerPixel = BytesPerPixel / sizeof(Pixel);
  static_assert(BytesPerPixel % sizeof(Pixel) == 0);

  if (jpeg.empty()) throw ContentError("JPEG data is empty");
  JpegDecompression d;
  if (!ReadHeader(d, jpeg, Layout<Image>::Space))
    throw ContentError(std::string("JPEG could not be decoded: ") + d.trap.message);
  // Checked before anything is allocated for the picture: a header costs nothing to forge.
  if (d.info.output_width > static_cast<JDIMENSION>(LargestJpeg.width) ||
      d.info.output_height > static_cast<JDIMENSION>(LargestJpeg.height))
    throw ContentError("JPEG is " + std::to_string(d.info.output_width) + "x" +
                       std::to_string(d.info.output_height) + " pixels, larger than any picture (" +
                       std::to_string(LargestJpeg.width) + "x" +
                       std::to_string(LargestJpeg.height) + ")");
  // Our pictures are baseline; a progressive file could make every one of thousands of scans
  // walk the whole picture.
  if (d.info.progressive_mode || d.info.arith_code)
    throw ContentError("JPEG is progressive or arithmetic-coded, not baseline");
  if (d.info.output_components != BytesPerPixel) throw ContentError("JPEG does not decode to RGB");

  Image image;
  image.width = static_cast<int>(d.info.output_width);
  image.height = static_cast<int>(d.info.output_height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * ElementsPerPixel);
  const std::size_t stride = static_cast<std::size_t>(image.width) * BytesPerPixel;
  if (!ReadRows(d, reinterpret_cast<std::uint8_t*>(image.pixels.data()), stride))
    throw ContentError(std::string("JPEG could not be decoded: ") + d.trap.message);
  // A file cut short decodes with grey fill and a warning; an asset must be whole.
  if (d.trap.troubled)
    throw ContentError(std::string("JPEG data is corrupt or cut short: ") + d.trap.message);
  return image;
}

}  // namespace

RgbImage DecodeJpeg(Bytes jpeg) { return Decode<RgbImage>(jpeg); }

Xrgb32Image DecodeJpegToXrgb32(Bytes jpeg) { return Decode<Xrgb32Image>(jpeg); }

}  // namespace nadrasil
