// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/floors/bare_jpeg.h"

#include <cstdio>

#include <jpeglib.h>

namespace nadrasil::floors {

BarePicture BareDecodeJpeg(const std::uint8_t* jpeg, std::size_t size) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  // With the standard error manager, a corrupt JPEG ends the process instead of returning.
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // This is set between reading the header and starting decompression, the only point where it
  // takes effect, so every picture comes out as 3-byte RGB.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  BarePicture picture{
      static_cast<int>(info.output_width), static_cast<int>(info.output_height), {}};
  picture.rgb.resize(std::size_t(picture.width) * picture.height * 3);
  while (info.output_scanline < info.output_height) {
    // Each scanline is decoded straight into its place in the image. For a 572-pixel-wide picture,
    // row 1 starts at byte 1716.
    JSAMPROW row = &picture.rgb[std::size_t(info.output_scanline) * picture.width * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return picture;
}

}  // namespace nadrasil::floors
