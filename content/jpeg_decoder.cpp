// SPDX-License-Identifier: GPL-3.0-or-later
#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

#include "content/content_error.h"
#include "content/decoders.h"

namespace nadrasil {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return: jump back to the
// decoder, which turns the message into an exception once no libjpeg frame is on the stack.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf resume;
  char message[JMSG_LENGTH_MAX];
};

void OnFatalError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->resume, 1);
}

// Counts warnings (a corrupt or short file gives one) without printing them.
void CountWarning(j_common_ptr info, int level) {
  if (level < 0) ++info->err->num_warnings;
}

// A picture wider or taller than this is not one of ours; refuse it before allocating.
constexpr JDIMENSION LargestSide = 8192;

}  // namespace

RgbImage DecodeJpeg(Bytes jpeg) {
  if (jpeg.empty()) throw ContentError("JPEG data is empty");
  RgbImage image;
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnFatalError;
  errors.base.emit_message = CountWarning;
  // Objects that live across the jump are all declared above this line.
  if (setjmp(errors.resume)) {
    jpeg_destroy_decompress(&info);
    throw ContentError(std::string("JPEG could not be decoded: ") + errors.message);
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
    JSAMPROW row = image.pixels.data() + static_cast<std::size_t>(info.output_scanline) * image.width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  // A file cut short decodes with grey fill and a warning; an asset must be whole.
  const bool truncated = errors.base.num_warnings > 0;
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (truncated) throw ContentError("JPEG data is corrupt or cut short");
  return image;
}

}  // namespace nadrasil
