// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "content/decoders.h"
#include "tests/support/test_files.h"
#include "tools/asset_check/asset_check.h"
#include "tools/asset_check/chapter_figures.h"

namespace nadrasil::tools {
namespace {

using nadrasil::testing::ShippedAsset;

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ByteVector = std::vector<std::uint8_t>;

// A picture as libjpeg reads it, with the profile it carries, so that a test can write it again
// with one property changed.
struct DecodedPicture {
  int width = 0, height = 0;
  ByteVector rgb;
  ByteVector icc;
};

// The pixels come from the reader's own decoder; only the profile needs libjpeg here.
DecodedPicture Decode(const ByteVector& jpeg) {
  const RgbImage image = DecodeJpeg(jpeg);
  DecodedPicture picture{image.width, image.height, image.pixels, {}};
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
  jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  JOCTET* icc = nullptr;
  unsigned iccLength = 0;
  if (jpeg_read_icc_profile(&cinfo, &icc, &iccLength)) picture.icc.assign(icc, icc + iccLength);
  std::free(icc);
  jpeg_destroy_decompress(&cinfo);
  return picture;
}

// How to write a picture again: by default as every shipped picture is written.
struct Encoding {
  int width = 0;  // 0 keeps the width; smaller crops
  bool progressive = false;
  bool arithmetic = false;
  int lumaSampling = 1;
  bool grayscale = false;
  bool adobe = true;
  bool icc = true;
  const ByteVector* otherProfile = nullptr;  // embedded instead of the shipped one
};

ByteVector Encode(const DecodedPicture& picture, const Encoding& how) {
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
  jpeg_set_quality(&cinfo, 92, TRUE);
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
  const ByteVector& profile = how.otherProfile ? *how.otherProfile : picture.icc;
  if (how.icc)
    jpeg_write_icc_profile(&cinfo, profile.data(), static_cast<unsigned>(profile.size()));
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.rgb.data()) +
                   static_cast<std::size_t>(cinfo.next_scanline) * picture.width * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  ByteVector bytes(out, out + outSize);
  std::free(out);
  return bytes;
}

// The bare bones of an ICC version 2 profile: a header and a tag table holding only a
// textDescriptionType 'desc' tag, the form older sRGB profiles take.
ByteVector Version2Profile(const std::string& description) {
  const auto put32 = [](ByteVector& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  constexpr std::size_t tagAt = 128 + 4 + 12;
  // Type, reserved and count, the ASCII text with its NUL, then the empty Unicode and
  // ScriptCode parts: language and count, code and count, 67 bytes of script text.
  ByteVector profile(tagAt + 12 + description.size() + 1 + 8 + 3 + 67, 0);
  put32(profile, 0, static_cast<std::uint32_t>(profile.size()));
  put32(profile, 8, 0x02100000);   // version 2.1
  put32(profile, 12, 0x6D6E7472);  // 'mntr'
  put32(profile, 16, 0x52474220);  // 'RGB '
  put32(profile, 20, 0x58595A20);  // 'XYZ '
  put32(profile, 36, 0x61637370);  // 'acsp'
  put32(profile, 128, 1);
  put32(profile, 132, 0x64657363);  // 'desc'
  put32(profile, 136, tagAt);
  put32(profile, 140, static_cast<std::uint32_t>(profile.size() - tagAt));
  put32(profile, tagAt, 0x64657363);
  put32(profile, tagAt + 8, static_cast<std::uint32_t>(description.size() + 1));
  std::copy(description.begin(), description.end(), profile.begin() + tagAt + 12);
  return profile;
}

// Position of the first byte after `text` in the file.
std::size_t After(const ByteVector& bytes, const std::string& text) {
  const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  EXPECT_NE(at, bytes.end()) << "no \"" << text << "\" in the picture";
  return static_cast<std::size_t>(at - bytes.begin()) + text.size();
}

class JpegCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    shipped_ = new ByteVector(ShippedAsset("verse/08.jpg"));
    decoded_ = new DecodedPicture(Decode(*shipped_));
  }
  static void TearDownTestSuite() {
    delete shipped_;
    delete decoded_;
  }
  static Violations Check(const ByteVector& jpeg) {
    return CheckJpeg(jpeg, VerseImageWidth, VerseImageHeight);
  }

  static ByteVector* shipped_;
  static DecodedPicture* decoded_;
};
ByteVector* JpegCheck::shipped_ = nullptr;
DecodedPicture* JpegCheck::decoded_ = nullptr;

TEST_F(JpegCheck, ShippedPicturesPass) {
  EXPECT_THAT(CheckJpeg(ShippedAsset("main_art.jpg"), MainArtWidth, MainArtHeight), ElementsAre());
  for (int chapter = 0; chapter < ChapterCount; ++chapter) {
    const std::string name = AssetFileName({AssetKind::VerseImage, chapter});
    EXPECT_THAT(CheckJpeg(ShippedAsset(name), VerseImageWidth, VerseImageHeight), ElementsAre())
        << name;
  }
}

TEST_F(JpegCheck, ReencodingAsShippedPasses) {
  // Keeps the cases below honest: only the property each one changes can make it fail.
  EXPECT_THAT(Check(Encode(*decoded_, {})), ElementsAre());
}

struct BrokenPicture {
  const char* name;
  std::function<ByteVector(const ByteVector& shipped, const DecodedPicture& decoded)> make;
  const char* message;
  const char* alsoExpected = nullptr;  // a second rule the same change must break
};

const BrokenPicture BrokenPictures[] = {
    {"TruncatedInTheImageData",
     [](const ByteVector& s, const DecodedPicture&) {
       return ByteVector(s.begin(), s.begin() + s.size() * 2 / 3);
     },
     "is not a complete, decodable JPEG file"},
    {"MissingItsEndMarker",
     [](const ByteVector& s, const DecodedPicture&) { return ByteVector(s.begin(), s.end() - 2); },
     "is not a complete, decodable JPEG file"},
    {"Progressive",
     [](const ByteVector&, const DecodedPicture& d) { return Encode(d, {.progressive = true}); },
     "is progressive; it must be baseline sequential"},
    {"ArithmeticCoded",
     [](const ByteVector&, const DecodedPicture& d) { return Encode(d, {.arithmetic = true}); },
     "is extended sequential with arithmetic coding; it must be baseline sequential"},
    {"Subsampled420",
     [](const ByteVector&, const DecodedPicture& d) { return Encode(d, {.lumaSampling = 2}); },
     "has chroma subsampling 2x2 on component 1; every component must be 1x1"},
    {"WrongSize",
     [](const ByteVector&, const DecodedPicture& d) { return Encode(d, {.width = 500}); },
     "is 500x162 pixels; it must be 554x162"},
    {"Greyscale",
     [](const ByteVector&, const DecodedPicture& d) { return Encode(d, {.grayscale = true}); },
     "has 1 component(s) not coded as YCbCr; it must have three: Y, Cb and Cr",
     "has Adobe transform 0; it must be 1 (YCbCr)"},  // libjpeg marks greyscale as untransformed
    {"WithoutAdobeMarker",
     [](const ByteVector&, const DecodedPicture& d) { return Encode(d, {.adobe = false}); },
     "has no Adobe marker; it must carry one declaring the YCbCr transform"},
    {"WithoutIccProfile",
     [](const ByteVector&, const DecodedPicture& d) { return Encode(d, {.icc = false}); },
     "has no embedded ICC profile; it must carry \"sRGB IEC61966-2.1\""},
    {"WithoutJfifMarker",
     [](const ByteVector& s, const DecodedPicture&) {
       ByteVector b = s;
       const std::size_t app0 =
           After(b, std::string("JFIF\0", 5)) - 9;  // the marker, length and name
       b.erase(b.begin() + app0, b.begin() + app0 + 2 + (b[app0 + 2] << 8 | b[app0 + 3]));
       return b;
     },
     "has no JFIF marker; it must carry JFIF 1.02"},
    {"Jfif101",
     [](const ByteVector& s, const DecodedPicture&) {
       ByteVector b = s;
       b[After(b, std::string("JFIF\0", 5)) + 1] = 1;
       return b;
     },
     "has JFIF version 1.01; it must be 1.02"},
    {"Density96Dpi",
     [](const ByteVector& s, const DecodedPicture&) {
       ByteVector b = s;
       const std::size_t units = After(b, std::string("JFIF\0", 5)) + 2;
       b[units + 2] = b[units + 4] = 96;  // low bytes of the big-endian X and Y densities
       return b;
     },
     "has density 96x96 in unit 1; it must be 72x72 dots per inch (unit 1)"},
    {"AdobeTransformNone",
     [](const ByteVector& s, const DecodedPicture&) {
       ByteVector b = s;
       b[After(b, "Adobe") + 6] = 0;  // after version and two flag words
       return b;
     },
     "has Adobe transform 0; it must be 1 (YCbCr)"},
    {"OtherIccProfile",
     [](const ByteVector& s, const DecodedPicture&) {
       ByteVector b = s;
       b[After(b, std::string("\0I\0E\0C", 6)) - 1] = 'X';  // the description is UTF-16
       return b;
     },
     "has the ICC profile \"sRGB IEX61966-2.1\"; it must be \"sRGB IEC61966-2.1\""},
};

class BrokenJpeg : public JpegCheck, public ::testing::WithParamInterface<BrokenPicture> {};

TEST_P(BrokenJpeg, IsTurnedAwayForThatReasonAlone) {
  const BrokenPicture& broken = GetParam();
  const Violations violations = Check(broken.make(*shipped_, *decoded_));
  if (broken.alsoExpected)
    EXPECT_THAT(violations, ElementsAre(HasSubstr(broken.message), HasSubstr(broken.alsoExpected)));
  else
    EXPECT_THAT(violations, ElementsAre(HasSubstr(broken.message)));
}

INSTANTIATE_TEST_SUITE_P(JpegCheck, BrokenJpeg, ::testing::ValuesIn(BrokenPictures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JpegCheck, ReadsTheDescriptionOfAVersion2Profile) {
  const ByteVector srgb = Version2Profile("sRGB IEC61966-2.1");
  const ByteVector other = Version2Profile("Display P3");
  EXPECT_THAT(Check(Encode(*decoded_, {.otherProfile = &srgb})), ElementsAre());
  EXPECT_THAT(Check(Encode(*decoded_, {.otherProfile = &other})),
              ElementsAre(HasSubstr(
                  "has the ICC profile \"Display P3\"; it must be \"sRGB IEC61966-2.1\"")));
}

TEST_F(JpegCheck, EveryShortenedFileIsTurnedAway) {
  // Every cut through the markers, then cuts through the image data.
  for (std::size_t length = 0; length < shipped_->size(); length += length < 1000 ? 1 : 211) {
    const ByteVector cut(shipped_->begin(), shipped_->begin() + length);
    EXPECT_THAT(Check(cut), Contains(HasSubstr("is not a complete, decodable JPEG file")))
        << length << " bytes";
  }
}

TEST_F(JpegCheck, BytesThatAreNoJpegAtAllGiveOneViolation) {
  const ByteVector text{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  EXPECT_THAT(Check(text), ElementsAre(HasSubstr("is not a complete, decodable JPEG file")));
}

}  // namespace
}  // namespace nadrasil::tools
