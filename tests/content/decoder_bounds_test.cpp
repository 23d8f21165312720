// SPDX-License-Identifier: GPL-3.0-or-later
// Headers that declare more than any built-in picture has are refused before the decoders
// allocate or loop for them: a small forged file must not cost gigabytes or minutes.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "content/content_store.h"
#include "content/decoders.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/picture_fixtures.h"

namespace nadrasil {
namespace {

using ByteVector = std::vector<std::uint8_t>;

// Copies the shipped bytes so a test can alter them without touching the embedded data.
ByteVector Stored(AssetId id) {
  const Bytes bytes = EmbeddedAssets()[*AssetIndex(id)];
  return {bytes.begin(), bytes.end()};
}

// Writes the value's low 16 bits at the given offset: little-endian for icon and bitmap fields,
// big-endian for JPEG. For example, 8192 big-endian writes 0x20 then 0x00.
void Put16(ByteVector& bytes, std::size_t at, unsigned value, bool bigEndian = false) {
  bytes[at + (bigEndian ? 1 : 0)] = std::uint8_t(value);
  bytes[at + (bigEndian ? 0 : 1)] = std::uint8_t(value >> 8);
}

// The offset of the first start-of-frame (baseline) marker's height field.
std::size_t FrameSizeAt(const ByteVector& jpeg) {
  // Starts just past the two-byte start-of-image marker. Each segment is two marker bytes and then
  // a big-endian length that counts itself, so the next one lies 2 + length on. The frame's height
  // follows the marker, length and one precision byte, hence at + 5. Returns 0 when no baseline
  // frame is found.
  for (std::size_t at = 2; at + 4 < jpeg.size();) {
    if (jpeg[at + 1] == 0xC0) return at + 5;
    at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
  }
  return 0;
}

// The 1 MB icon of the report: 65,535 directory entries, every one pointing at the same 32x32
// bitmap, which would be decoded 65,535 times.
ByteVector IconOfManyEntries() {
  const ByteVector icon = Stored({AssetKind::WindowIcon});
  constexpr unsigned Entries = 65535;
  // The shared bitmap sits after the 6-byte header and 65,535 entries of 16 bytes each, at 6 +
  // 1,048,560 = 1,048,566.
  const std::size_t bitmapAt = 6 + 16 * Entries;
  // Keeps the shipped header and overwrites only its image count at offset 4.
  ByteVector forged(icon.begin(), icon.begin() + 6);
  Put16(forged, 4, Entries);
  for (unsigned i = 0; i < Entries; ++i) {
    // Copies the first 12 bytes of the shipped first entry; its size and offset are written anew
    // after them.
    forged.insert(forged.end(), icon.begin() + 6, icon.begin() + 18);  // the 32x32 image's entry
    // The bitmap's size, 744, as four little-endian bytes; the offset follows in the same order.
    forged.insert(forged.end(), {744 & 0xFF, 744 >> 8, 0, 0});
    for (int shift = 0; shift < 32; shift += 8) forged.push_back(std::uint8_t(bitmapAt >> shift));
  }
  // The shipped icon's first image starts at 38, after the 6-byte header and two 16-byte entries.
  // Its 744 bytes become the one bitmap every entry points at.
  forged.insert(forged.end(), icon.begin() + 38, icon.begin() + 38 + 744);
  return forged;
}

// Holds a test name, how to build the bytes, the decoder to run and the exact message it must
// throw.
struct Forgery {
  std::string name;
  std::function<ByteVector()> make;
  std::function<void(Bytes)> decode;
  std::string message;
};

class ForgedSizes : public ::testing::TestWithParam<Forgery> {};

// Returning normally fails the test, and the message must match exactly, so both the figures read
// and the limit cited are checked.
TEST_P(ForgedSizes, AreRefusedSayingWhat) {
  const ByteVector forged = GetParam().make();
  try {
    GetParam().decode(forged);
    FAIL() << "decoded";
  } catch (const ContentError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForgedSizes,
    ::testing::Values(
        Forgery{"IcoOf65535Entries", IconOfManyEntries, [](Bytes b) { DecodeIco(b); },
                "ICO file lists 65535 images, more than the 2 an icon has"},
        Forgery{
            "IcoImageOf64",
            [] {
              ByteVector icon = Stored({AssetKind::WindowIcon});
              // Offsets 4 and 8 of the first image's bitmap header hold its width and height.
              // Height counts colour and mask rows together, so 128 means 64 of each.
              Put16(icon, 38 + 4, 64);   // width
              Put16(icon, 38 + 8, 128);  // height, colour and mask
              return icon;
            },
            [](Bytes b) { DecodeIco(b); },
            "icon image 1: is 64x64, not a size an icon image may have (1 to 32 pixels a side)"},
        Forgery{"BitmapOf33",
                [] {
                  ByteVector dib = Stored({AssetKind::SpeakerPicture});
                  // Offset 4 of the bitmap header is the width; 33 is one past the limit of 32.
                  Put16(dib, 4, 33);
                  return dib;
                },
                [](Bytes b) { DecodeDib24(b); },
                "bitmap is 33x32, not 1 to 32x32 pixels, bottom-up"},
        // The 8192x8192 header of the report: 0.7 GB and 2 s before it was refused. Decoded
        // the way verse pictures are.
        Forgery{"JpegOf8192Square",
                [] {
                  ByteVector jpeg = Stored({AssetKind::VerseImage, 3});
                  const std::size_t at = FrameSizeAt(jpeg);
                  // The height is written first and then the width, both big-endian as JPEG stores
                  // them.
                  Put16(jpeg, at, 8192, true);
                  Put16(jpeg, at + 2, 8192, true);
                  return jpeg;
                },
                [](Bytes b) { DecodeJpegToXrgb32(b); },
                "JPEG is 8192x8192 pixels, larger than any picture (573x449)"},
        Forgery{"JpegOneRowTooTall",
                [] {
                  ByteVector jpeg = Stored({AssetKind::MainArt});
                  // Only the height rises, to 450, one row past the limit; the width stays as
                  // shipped, which the message shows to be 573.
                  Put16(jpeg, FrameSizeAt(jpeg), 450, true);
                  return jpeg;
                },
                [](Bytes b) { DecodeJpeg(b); },
                "JPEG is 573x450 pixels, larger than any picture (573x449)"}),
    [](const ::testing::TestParamInfo<Forgery>& info) { return info.param.name; });

// Each bound at the largest size a picture of its kind may have, which decodes, and one past it,
// which is refused: a bound loosened or tightened by one shows here.
struct Edge {
  std::string name;
  std::function<ByteVector()> make;
  std::function<std::pair<int, int>(Bytes)> decodedSize;  // width and height
  std::string refusal;                                    // empty where the picture decodes
};

// Lets gtest print a parameter by its name rather than by the raw bytes of its function members.
void PrintTo(const Edge& edge, std::ostream* out) { *out << edge.name; }

class BoundEdges : public ::testing::TestWithParam<Edge> {};

// With an empty refusal, the picture must decode, and a throw then fails the comparison with the
// empty text. Otherwise, a decode that succeeds is reported with the size it came out as.
TEST_P(BoundEdges, TheLargestDecodesAndOnePastIsRefused) {
  const Edge& edge = GetParam();
  const ByteVector bytes = edge.make();
  try {
    const auto [width, height] = edge.decodedSize(bytes);
    EXPECT_TRUE(edge.refusal.empty()) << "decoded as " << width << "x" << height;
  } catch (const ContentError& error) {
    EXPECT_EQ(std::string(error.what()), edge.refusal);
  }
}

std::pair<int, int> JpegSize(Bytes b) {
  const RgbImage image = DecodeJpeg(b);
  return {image.width, image.height};
}
std::pair<int, int> ScreenJpegSize(Bytes b) {
  const Xrgb32Image image = DecodeJpegToXrgb32(b);
  return {image.width, image.height};
}
std::pair<int, int> IconSize(Bytes b) {
  const std::vector<IconImage> images = DecodeIco(b);
  // Only the first image's side is read; the image count stands in for the height.
  return {images.front().image.width, int(images.size())};  // the side, and the number of images
}
std::pair<int, int> DibSize(Bytes b) {
  const RgbImage image = DecodeDib24(b);
  return {image.width, image.height};
}

ByteVector Jpeg(int width, int height) {
  return testing::EncodeJpeg(testing::TexturedPicture(width, height));
}
// Each square is white with a transparent first column, and the sides are written in the order
// given.
ByteVector IconOfSquares(std::initializer_list<int> sides) {
  std::vector<testing::IconPicture> pictures;
  for (const int side : sides)
    pictures.push_back(
        {side, [](int, int) { return testing::PaletteWhite; }, [](int x, int) { return x == 0; }});
  return testing::Ico(pictures);
}
ByteVector Bitmap(int width, int height) {
  // Every pixel is white, because only the size is under test.
  return testing::Dib24(width, height, [](int, int) { return Rgb{255, 255, 255}; });
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoundEdges,
    ::testing::Values(
        Edge{"Jpeg573x449", [] { return Jpeg(573, 449); }, JpegSize, ""},
        Edge{"Jpeg574x449", [] { return Jpeg(574, 449); }, JpegSize,
             "JPEG is 574x449 pixels, larger than any picture (573x449)"},
        Edge{"Jpeg573x450", [] { return Jpeg(573, 450); }, JpegSize,
             "JPEG is 573x450 pixels, larger than any picture (573x449)"},
        Edge{"ScreenJpeg573x449", [] { return Jpeg(573, 449); }, ScreenJpegSize, ""},
        Edge{"ScreenJpeg574x449", [] { return Jpeg(574, 449); }, ScreenJpegSize,
             "JPEG is 574x449 pixels, larger than any picture (573x449)"},
        Edge{"ScreenJpeg573x450", [] { return Jpeg(573, 450); }, ScreenJpegSize,
             "JPEG is 573x450 pixels, larger than any picture (573x449)"},
        Edge{"IconOfTwo32",
             [] {
               // Both images are at the 32-pixel limit and there are two of them, the most
               // allowed.
               return IconOfSquares({32, 32});
             },
             IconSize, ""},
        Edge{"IconImageOf33",
             [] {
               // A side of 33 is one past the limit, and the message counts images from 1.
               return IconOfSquares({33, 16});
             },
             IconSize,
             "icon image 1: is 33x33, not a size an icon image may have (1 to 32 pixels a side)"},
        Edge{"IconOfThree",
             [] {
               // Three images are one more than the two an icon may list.
               return IconOfSquares({32, 16, 16});
             },
             IconSize, "ICO file lists 3 images, more than the 2 an icon has"},
        Edge{"Bitmap32x32", [] { return Bitmap(32, 32); }, DibSize, ""},
        Edge{"Bitmap33x32", [] { return Bitmap(33, 32); }, DibSize,
             "bitmap is 33x32, not 1 to 32x32 pixels, bottom-up"},
        Edge{"Bitmap32x33", [] { return Bitmap(32, 33); }, DibSize,
             "bitmap is 32x33, not 1 to 32x32 pixels, bottom-up"}),
    [](const ::testing::TestParamInfo<Edge>& info) { return info.param.name; });

}  // namespace
}  // namespace nadrasil
