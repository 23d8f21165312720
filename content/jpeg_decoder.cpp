// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "content/content_error.h"
#include "content/decoders.h"
#include "content/jpeg_error_trap.h"

namespace nadrasil {
namespace {

// A picture wider or taller than this is not one of ours; refuse it before allocating.
constexpr JDIMENSION LargestSide = 8192;

}  // namespace

RgbImage DecodeJpeg(Bytes jpeg) {
  if (jpeg.empty()) throw ContentError("JPEG data is empty");
  RgbImage image;
  jpeg_decompress_struct info{};
  JpegErrorTrap trap;
  info.err = trap.Install();
  // Objects that live across the jump are all declared above this line.
  if (setjmp(trap.escape)) {
    jpeg_destroy_decompress(&info);
    throw ContentError(std::string("JPEG could not be decoded: ") + trap.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  if (info.image_width > LargestSide || info.image_height > LargestSide) {
    jpeg_destroy_decompress(&info);
    throw ContentError("JPEG is " + std::to_string(info.image_width) + "x" +
                       std::to_string(info.image_height) + " pixels, too large to be an asset");
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row =
        image.pixels.data() + static_cast<std::size_t>(info.output_scanline) * image.width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // A file cut short decodes with grey fill and a warning; an asset must be whole.
  if (trap.troubled)
    throw ContentError(std::string("JPEG data is corrupt or cut short: ") + trap.message);
  return image;
}

}  // namespace nadrasil
