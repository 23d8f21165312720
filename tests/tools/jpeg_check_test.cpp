// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/jpeg_fixtures.h"
#include "tools/asset_check/asset_check.h"
#include "tools/asset_check/chapter_figures.h"

namespace nadrasil::tools {
namespace {

using nadrasil::testing::EncodeJpeg;
using nadrasil::testing::IccProfileV2;
using nadrasil::testing::IccProfileV4;

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ByteVector = std::vector<std::uint8_t>;

// Position of the first byte after `text` in the file.
std::size_t After(const ByteVector& bytes, const std::string& text) {
  // Only the first occurrence counts, so each mutation below edits the first segment that carries
  // the text; a missing text is recorded as a failure of the running test.
  const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  EXPECT_NE(at, bytes.end()) << "no \"" << text << "\" in the picture";
  // The result is the offset just past the text: "Adobe" found at byte 100 gives 105.
  return static_cast<std::size_t>(at - bytes.begin()) + text.size();
}

// A verse picture made here, written as the book's pictures are written.
class JpegCheck : public ::testing::Test {
 protected:
  // Builds the picture and its encoding once per suite and shares them through static pointers
  // with every test, including the BrokenJpeg cases that inherit this fixture, so no case pays for
  // a fresh encoding.
  static void SetUpTestSuite() {
    // The textured picture is made at the verse size, which the messages below show as 554x162.
    picture_ = new RgbImage(nadrasil::testing::TexturedPicture(VerseImageWidth, VerseImageHeight));
    // Encoded with default options; the passing test below shows this meets every rule.
    good_ = new ByteVector(EncodeJpeg(*picture_));
  }
  static void TearDownTestSuite() {
    delete picture_;
    delete good_;
  }
  // Pins the expected size to the verse size, so each test passes only the bytes.
  static Violations Check(const ByteVector& jpeg) {
    return CheckJpeg(jpeg, VerseImageWidth, VerseImageHeight);
  }

  static RgbImage* picture_;
  static ByteVector* good_;
};
// Static data members need this one out-of-class definition; they stay null until SetUpTestSuite
// runs.
RgbImage* JpegCheck::picture_ = nullptr;
ByteVector* JpegCheck::good_ = nullptr;

TEST_F(JpegCheck, APictureWrittenAsTheBooksArePasses) {
  // Keeps the cases below honest: only the property each one changes can make it fail.
  EXPECT_THAT(Check(*good_), ElementsAre());
  // A second, odd size checked against itself shows the check compares with the size it is given.
  EXPECT_THAT(CheckJpeg(EncodeJpeg(nadrasil::testing::TexturedPicture(573, 449)), 573, 449),
              ElementsAre());
}

struct BrokenPicture {
  const char* name;
  // Receives the good encoding and its source picture, so a case either edits bytes or re-encodes
  // with other options.
  std::function<ByteVector(const ByteVector& good, const RgbImage& picture)> make;
  const char* message;
  const char* alsoExpected = nullptr;  // a second rule the same change must break
};

const BrokenPicture BrokenPictures[] = {
    {"TruncatedInTheImageData",
     [](const ByteVector& s, const RgbImage&) {
       // Keeps the first two thirds: a 30,000-byte file keeps 20,000 bytes.
       return ByteVector(s.begin(), s.begin() + s.size() * 2 / 3);
     },
     "is not a complete, decodable JPEG file"},
    {"MissingItsEndMarker",
     [](const ByteVector& s, const RgbImage&) { return ByteVector(s.begin(), s.end() - 2); },
     "is not a complete, decodable JPEG file"},
    // A header that declares a giant picture is judged by its header: decoding it would cost
    // hundreds of megabytes and seconds.
    {"DeclaresAGiantSize",
     [](const ByteVector& s, const RgbImage&) {
       ByteVector giant = s;
       // Walks the segments from just after the two-byte start-of-image marker; each holds 0xFF, a
       // code and a big-endian length that counts its own two bytes, so the next starts 2 + length
       // on; the bound keeps bytes at+2 through at+8 inside the file.
       for (std::size_t at = 2; at + 9 < giant.size();
            at += 2 + (giant[at + 2] << 8 | giant[at + 3]))
         if (giant[at + 1] == 0xC0) {  // start of frame: length, precision, height, width
           // Height and width both become 0x2000, 8192, big-endian; 554 wide (0x022A) becomes
           // 8192.
           giant[at + 5] = giant[at + 7] = 0x20;
           giant[at + 6] = giant[at + 8] = 0x00;
           break;
         }
       return giant;
     },
     "is 8192x8192 pixels; it must be 554x162"},
    {"Progressive",
     [](const ByteVector&, const RgbImage& d) { return EncodeJpeg(d, {.progressive = true}); },
     "is progressive; it must be baseline sequential"},
    {"ArithmeticCoded",
     [](const ByteVector&, const RgbImage& d) { return EncodeJpeg(d, {.arithmetic = true}); },
     "is extended sequential with arithmetic coding; it must be baseline sequential"},
    {"Subsampled420",
     [](const ByteVector&, const RgbImage& d) { return EncodeJpeg(d, {.lumaSampling = 2}); },
     "has chroma subsampling 2x2 on component 1; every component must be 1x1"},
    {"WrongSize",
     [](const ByteVector&, const RgbImage& d) { return EncodeJpeg(d, {.width = 500}); },
     "is 500x162 pixels; it must be 554x162"},
    {"Greyscale",
     [](const ByteVector&, const RgbImage& d) { return EncodeJpeg(d, {.grayscale = true}); },
     "has 1 component(s) not coded as YCbCr; it must have three: Y, Cb and Cr",
     "has Adobe transform 0; it must be 1 (YCbCr)"},  // libjpeg marks greyscale as untransformed
    {"WithoutAdobeMarker",
     [](const ByteVector&, const RgbImage& d) { return EncodeJpeg(d, {.adobe = false}); },
     "has no Adobe marker; it must carry one declaring the YCbCr transform"},
    {"WithoutIccProfile",
     [](const ByteVector&, const RgbImage& d) { return EncodeJpeg(d, {.icc = false}); },
     "has no embedded ICC profile; it must carry \"sRGB IEC61966-2.1\""},
    {"WithoutJfifMarker",
     [](const ByteVector& s, const RgbImage&) {
       ByteVector b = s;
       const std::size_t app0 =
           After(b, std::string("JFIF\0", 5)) - 9;  // the marker, length and name
       // Erases the whole segment: the marker's two bytes plus its length, which counts itself; a
       // length of 16 erases 18 bytes.
       b.erase(b.begin() + app0, b.begin() + app0 + 2 + (b[app0 + 2] << 8 | b[app0 + 3]));
       return b;
     },
     "has no JFIF marker; it must carry JFIF 1.02"},
    {"Jfif101",
     [](const ByteVector& s, const RgbImage&) {
       ByteVector b = s;
       // The version follows the name as major then minor; the minor byte becomes 1, giving 1.01.
       b[After(b, std::string("JFIF\0", 5)) + 1] = 1;
       return b;
     },
     "has JFIF version 1.01; it must be 1.02"},
    {"Density96Dpi",
     [](const ByteVector& s, const RgbImage&) {
       ByteVector b = s;
       // Skips the two version bytes to the units byte, which the check expects to be 1, dots per
       // inch.
       const std::size_t units = After(b, std::string("JFIF\0", 5)) + 2;
       b[units + 2] = b[units + 4] = 96;  // low bytes of the big-endian X and Y densities
       return b;
     },
     "has density 96x96 in unit 1; it must be 72x72 dots per inch (unit 1)"},
    {"AdobeTransformNone",
     [](const ByteVector& s, const RgbImage&) {
       ByteVector b = s;
       b[After(b, "Adobe") + 6] = 0;  // after version and two flag words
       return b;
     },
     "has Adobe transform 0; it must be 1 (YCbCr)"},
    {"OtherIccProfile",
     [](const ByteVector& s, const RgbImage&) {
       ByteVector b = s;
       // The description holds each character as a zero byte then the ASCII one, so the last byte
       // found is the C of IEC, which becomes X.
       b[After(b, std::string("\0I\0E\0C", 6)) - 1] = 'X';  // the description is UTF-16
       return b;
     },
     "has the ICC profile \"sRGB IEX61966-2.1\"; it must be \"sRGB IEC61966-2.1\""},
    {"OtherVersion4Profile",
     [](const ByteVector&, const RgbImage& d) {
       // The profile outlives the EncodeJpeg call that reads it through the pointer.
       const ByteVector p3 = IccProfileV4("Display P3");
       return EncodeJpeg(d, {.profile = &p3});
     },
     "has the ICC profile \"Display P3\"; it must be \"sRGB IEC61966-2.1\""},
};

// Inherits JpegCheck for the shared picture and encoding, and WithParamInterface for GetParam.
class BrokenJpeg : public JpegCheck, public ::testing::WithParamInterface<BrokenPicture> {};

TEST_P(BrokenJpeg, IsTurnedAwayForThatReasonAlone) {
  const BrokenPicture& broken = GetParam();
  const Violations violations = Check(broken.make(*good_, *picture_));
  // ElementsAre demands exactly these violations in this order, so a change that also broke an
  // unexpected rule fails the case.
  if (broken.alsoExpected)
    EXPECT_THAT(violations, ElementsAre(HasSubstr(broken.message), HasSubstr(broken.alsoExpected)));
  else
    EXPECT_THAT(violations, ElementsAre(HasSubstr(broken.message)));
}

// Each instance is named after its case, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(JpegCheck, BrokenJpeg, ::testing::ValuesIn(BrokenPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// A version 2 profile stores its description in a different tag type from version 4, so an
// accepted and a refused name are both read through it.
TEST_F(JpegCheck, ReadsTheDescriptionOfAVersion2Profile) {
  const ByteVector srgb = IccProfileV2("sRGB IEC61966-2.1");
  const ByteVector other = IccProfileV2("Display P3");
  EXPECT_THAT(Check(EncodeJpeg(*picture_, {.profile = &srgb})), ElementsAre());
  EXPECT_THAT(Check(EncodeJpeg(*picture_, {.profile = &other})),
              ElementsAre(HasSubstr(
                  "has the ICC profile \"Display P3\"; it must be \"sRGB IEC61966-2.1\"")));
}

TEST_F(JpegCheck, EveryShortenedFileIsTurnedAway) {
  // Every cut through the markers, then cuts through the image data.
  for (std::size_t length = 0; length < good_->size(); length += length < 1000 ? 1 : 53) {
    const ByteVector cut(good_->begin(), good_->begin() + length);
    EXPECT_THAT(Check(cut), Contains(HasSubstr("is not a complete, decodable JPEG file")))
        << length << " bytes";
  }
}

TEST_F(JpegCheck, BytesThatAreNoJpegAtAllGiveOneViolation) {
  const ByteVector text{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  // Once decoding fails, no further rule is reported.
  EXPECT_THAT(Check(text), ElementsAre(HasSubstr("is not a complete, decodable JPEG file")));
}

}  // namespace
}  // namespace nadrasil::tools
