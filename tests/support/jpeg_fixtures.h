// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG files written with libjpeg as the book's pictures are stored (baseline, 8-bit YCbCr
// without subsampling, JFIF 1.02 at 72 dpi, an Adobe marker, an embedded sRGB profile), or with
// one of those properties changed. Targets that include this link JPEG::JPEG.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "content/images.h"

namespace nadrasil::testing {

inline const std::string SrgbProfileName = "sRGB IEC61966-2.1";

namespace detail {
inline void PutBig32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}
// An ICC profile header and a tag table that holds only a 'desc' tag of `tagSize` bytes.
inline std::vector<std::uint8_t> ProfileWithDescTag(std::uint32_t version, std::size_t tagSize) {
  constexpr std::size_t tagAt = 128 + 4 + 12;
  std::vector<std::uint8_t> profile(tagAt + tagSize, 0);
  PutBig32(profile, 0, static_cast<std::uint32_t>(profile.size()));
  PutBig32(profile, 8, version);
  PutBig32(profile, 12, 0x6D6E7472);  // 'mntr'
  PutBig32(profile, 16, 0x52474220);  // 'RGB '
  PutBig32(profile, 20, 0x58595A20);  // 'XYZ '
  PutBig32(profile, 36, 0x61637370);  // 'acsp'
  PutBig32(profile, 128, 1);
  PutBig32(profile, 132, 0x64657363);  // 'desc'
  PutBig32(profile, 136, tagAt);
  PutBig32(profile, 140, static_cast<std::uint32_t>(tagSize));
  return profile;
}
}  // namespace detail

// The bare bones of an ICC version 2 profile: its description as a textDescriptionType, the form
// older sRGB profiles take: type, reserved and count, the ASCII text with its NUL, then the empty
// Unicode and ScriptCode parts (language and count, code and count, 67 bytes of script text).
inline std::vector<std::uint8_t> IccProfileV2(const std::string& description) {
  constexpr std::size_t tagAt = 128 + 4 + 12;
  std::vector<std::uint8_t> profile =
      detail::ProfileWithDescTag(0x02100000, 12 + description.size() + 1 + 8 + 3 + 67);
  detail::PutBig32(profile, tagAt, 0x64657363);  // 'desc'
  detail::PutBig32(profile, tagAt + 8, static_cast<std::uint32_t>(description.size() + 1));
  std::copy(description.begin(), description.end(), profile.begin() + tagAt + 12);
  return profile;
}

// The bare bones of an ICC version 4 profile: its description as a multiLocalizedUnicodeType
// with one record, en-US, in UTF-16 big-endian.
inline std::vector<std::uint8_t> IccProfileV4(const std::string& description) {
  constexpr std::size_t tagAt = 128 + 4 + 12, recordText = 28;
  std::vector<std::uint8_t> profile =
      detail::ProfileWithDescTag(0x04300000, recordText + 2 * description.size());
  detail::PutBig32(profile, tagAt, 0x6D6C7563);       // 'mluc'
  detail::PutBig32(profile, tagAt + 8, 1);            // records
  detail::PutBig32(profile, tagAt + 12, 12);          // record size
  detail::PutBig32(profile, tagAt + 16, 0x656E5553);  // 'enUS'
  detail::PutBig32(profile, tagAt + 20, static_cast<std::uint32_t>(2 * description.size()));
  detail::PutBig32(profile, tagAt + 24, recordText);
  for (std::size_t i = 0; i < description.size(); ++i)
    profile[tagAt + recordText + 2 * i + 1] = static_cast<std::uint8_t>(description[i]);
  return profile;
}

// How to write a picture: by default as every picture of the book is written.
struct JpegEncoding {
  int width = 0;  // 0 keeps the width; smaller crops
  bool progressive = false;
  bool arithmetic = false;
  int lumaSampling = 1;
  bool grayscale = false;
  bool adobe = true;
  bool icc = true;
  const std::vector<std::uint8_t>* profile = nullptr;  // instead of a version 4 sRGB profile
  int quality = 92;
};

inline std::vector<std::uint8_t> EncodeJpeg(const RgbImage& picture, const JpegEncoding& how = {}) {
  const int width = how.width ? how.width : picture.width;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&cinfo, &out, &outSize);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(picture.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  if (how.grayscale) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
  jpeg_set_quality(&cinfo, how.quality, TRUE);
  for (int i = 0; i < cinfo.num_components; ++i)
    cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor =
        i == 0 ? how.lumaSampling : 1;
  if (how.progressive) jpeg_simple_progression(&cinfo);
  cinfo.arith_code = how.arithmetic ? TRUE : FALSE;
  cinfo.JFIF_major_version = 1;
  cinfo.JFIF_minor_version = 2;
  cinfo.density_unit = 1;
  cinfo.X_density = cinfo.Y_density = 72;
  cinfo.write_Adobe_marker = how.adobe ? TRUE : FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  if (how.icc) {
    const std::vector<std::uint8_t> srgb = IccProfileV4(SrgbProfileName);
    const std::vector<std::uint8_t>& profile = how.profile ? *how.profile : srgb;
    jpeg_write_icc_profile(&cinfo, profile.data(), static_cast<unsigned>(profile.size()));
  }
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.pixels.data()) +
                   static_cast<std::size_t>(cinfo.next_scanline) * picture.width * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> bytes(out, out + outSize);
  std::free(out);
  return bytes;
}

// A picture with some texture for the coder to work on: diagonal shading, a grid of dark lines
// and a light ground; `seed` shifts it, so that two seeds make two different files.
inline RgbImage TexturedPicture(int width, int height, int seed = 0) {
  RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &image.pixels[(std::size_t(y) * width + x) * 3];
      const bool line = (x + seed) % 37 == 0 || (y + seed) % 29 == 0;
      p[0] = line ? 30 : static_cast<std::uint8_t>(200 + (x + y + seed) % 50);
      p[1] = line ? 30 : static_cast<std::uint8_t>(190 + (x * 3 + seed) % 60);
      p[2] = line ? 40 : static_cast<std::uint8_t>(180 + (y * 5 + seed) % 70);
    }
  return image;
}

// A picture of one colour.
inline RgbImage PlainPicture(int width, int height, Rgb colour) {
  RgbImage image{width, height, {}};
  for (int i = 0; i < width * height; ++i)
    image.pixels.insert(image.pixels.end(), {colour.red, colour.green, colour.blue});
  return image;
}

}  // namespace nadrasil::testing
