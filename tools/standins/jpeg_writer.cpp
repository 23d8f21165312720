// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/standins/jpeg_writer.h"

#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

#include "content/jpeg_error_trap.h"
#include "tools/standins/jpeg_srgb_profile.h"

namespace nadrasil::tools {
namespace {

// High enough that the lettering keeps clean edges; the pictures stay well under 200 KB.
constexpr int Quality = 92;

void ApplyStoredFormat(jpeg_compress_struct& cinfo) {
  jpeg_set_defaults(&cinfo);  // YCbCr, Huffman, sequential
  jpeg_set_quality(&cinfo, Quality, TRUE);
  for (int i = 0; i < cinfo.num_components; ++i) {
    cinfo.comp_info[i].h_samp_factor = 1;
    cinfo.comp_info[i].v_samp_factor = 1;
  }
  cinfo.optimize_coding = TRUE;  // still baseline: only the Huffman tables are tuned
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.write_JFIF_header = TRUE;
  cinfo.JFIF_major_version = 1;
  cinfo.JFIF_minor_version = 2;
  cinfo.density_unit = 1;  // dots per inch
  cinfo.X_density = 72;
  cinfo.Y_density = 72;
  cinfo.write_Adobe_marker = TRUE;  // with a YCbCr colour space it declares transform 1
}

// Runs libjpeg with only trivially destructible locals, since an error longjmps out of it.
// Returns false with trap.message set on failure; on success *out is malloc'd by libjpeg.
bool Compress(const QImage& rgb, const std::vector<std::uint8_t>& profile, JpegErrorTrap& trap,
              unsigned char** out, unsigned long* outSize) {
  jpeg_compress_struct cinfo;
  cinfo.err = trap.Install();
  if (setjmp(trap.escape)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, outSize);
  cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
  cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  ApplyStoredFormat(cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  jpeg_write_icc_profile(&cinfo, profile.data(), static_cast<unsigned int>(profile.size()));
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeStandinJpeg(const QImage& picture) {
  static const std::vector<std::uint8_t> profile = StandinSrgbProfile();
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  JpegErrorTrap trap;
  unsigned char* encoded = nullptr;
  unsigned long encodedSize = 0;
  const bool ok = Compress(rgb, profile, trap, &encoded, &encodedSize);
  std::vector<std::uint8_t> bytes;
  if (ok) bytes.assign(encoded, encoded + encodedSize);
  std::free(encoded);
  if (!ok) throw std::runtime_error(std::string("pictures: JPEG encoding failed: ") + trap.message);
  return bytes;
}

}  // namespace nadrasil::tools
