// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "content/content_error.h"
#include "content/decoders.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/picture_fixtures.h"

namespace nadrasil {
namespace {

using Bytes8 = std::vector<std::uint8_t>;

// A 2x2 bitmap written out byte by byte: rows are stored bottom-up, each pixel blue, green, red,
// each row padded to eight bytes (padding that is not zero, so that it shows if it is read).
// clang-format off
const Bytes8 TwoByTwoDib{
    40, 0, 0, 0,   2, 0, 0, 0,   2, 0, 0, 0,   1, 0,   24, 0,   0, 0, 0, 0,
    16, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,
    0xFF, 0x00, 0x00,   0x1E, 0x14, 0x0A,   0xAB, 0xCD,  // bottom row: blue, RGB(10, 20, 30)
    0x00, 0x00, 0xFF,   0x00, 0xFF, 0x00,   0xAB, 0xCD,  // top row: red, green
};
// clang-format on

TEST(DibDecoder, ReadsRowsBottomUpAndPixelsAsBlueGreenRed) {
  const RgbImage image = DecodeDib24(TwoByTwoDib);
  ASSERT_EQ(image.width, 2);
  ASSERT_EQ(image.height, 2);
  EXPECT_EQ(image.PixelAt(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(image.PixelAt(1, 0), (Rgb{0, 255, 0}));
  EXPECT_EQ(image.PixelAt(0, 1), (Rgb{0, 0, 255}));
  EXPECT_EQ(image.PixelAt(1, 1), (Rgb{10, 20, 30}));
}

TEST(DibDecoder, MustBeUncompressedTwentyFourBit) {
  for (std::size_t field : {14u, 16u}) {  // bits per pixel, compression
    Bytes8 dib = TwoByTwoDib;
    dib[field] = 8;
    EXPECT_THROW(DecodeDib24(dib), ContentError) << "byte " << field;
  }
  EXPECT_THROW(DecodeDib24(Bytes8(TwoByTwoDib.begin(), TwoByTwoDib.end() - 1)), ContentError);
}

// A 2x2 icon image written out byte by byte, with a palette of its own.
// clang-format off
const Bytes8 TwoByTwoIco{
    0, 0,   1, 0,   1, 0,                                      // an icon of one image
    2, 2, 16, 0,   1, 0,   4, 0,   120, 0, 0, 0,   22, 0, 0, 0,  // 2x2, 120 bytes from byte 22
    40, 0, 0, 0,   2, 0, 0, 0,   4, 0, 0, 0,   1, 0,   4, 0,   0, 0, 0, 0,
    0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,
    0, 0, 0, 0,   0x32, 0x64, 0xC8, 0,   0x1E, 0x14, 0x0A, 0,  // palette 0, 1, 2 (blue first)
    0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,
    0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,
    0, 0, 0, 0,
    0x20, 0, 0, 0,   0x12, 0, 0, 0,  // colour rows, bottom-up: (2, 0), then (1, 2)
    0x40, 0, 0, 0,   0x80, 0, 0, 0,  // mask rows, bottom-up: right pixel clear, then left
};
// clang-format on

TEST(IcoDecoder, LooksUpEachPixelInTheImagesPaletteAndReadsTheMaskBottomUp) {
  const std::vector<IconImage> images = DecodeIco(TwoByTwoIco);
  ASSERT_EQ(images.size(), 1u);
  const IconImage& icon = images[0];
  ASSERT_EQ(icon.image.width, 2);
  ASSERT_EQ(icon.image.height, 2);
  EXPECT_EQ(icon.image.PixelAt(0, 0), (Rgb{200, 100, 50}));
  EXPECT_EQ(icon.image.PixelAt(1, 0), (Rgb{10, 20, 30}));
  EXPECT_EQ(icon.image.PixelAt(0, 1), (Rgb{10, 20, 30}));
  EXPECT_EQ(icon.image.PixelAt(1, 1), (Rgb{0, 0, 0}));
  EXPECT_TRUE(icon.IsTransparent(0, 0));
  EXPECT_FALSE(icon.IsTransparent(1, 0));
  EXPECT_FALSE(icon.IsTransparent(0, 1));
  EXPECT_TRUE(icon.IsTransparent(1, 1));
}

TEST(IcoDecoder, DirectoryPointingOutsideTheFileIsRefused) {
  Bytes8 ico = TwoByTwoIco;
  ico[6 + 12] = 0xFF;  // the image's offset far beyond the end
  ico[6 + 13] = 0xFF;
  EXPECT_THROW(DecodeIco(ico), ContentError);
}

// The screen layout is a word per pixel, 0xffRRGGBB, whatever order the machine keeps its bytes
// in; a plain picture shows a swapped or dropped channel at once. Both layouts see the same
// pixels: the same libjpeg-turbo decode behind each.
TEST(JpegDecoder, WritesTheScreensLayoutAsWordsOfOpaqueRedGreenBlue) {
  const Rgb colour{200, 120, 40};
  const Bytes8 plain = testing::EncodeJpeg(testing::PlainPicture(16, 8, colour), {.quality = 100});
  const Xrgb32Image image = DecodeJpegToXrgb32(plain);
  ASSERT_EQ(image.width, 16);
  ASSERT_EQ(image.height, 8);
  ASSERT_EQ(image.pixels.size(), 16u * 8u);
  for (std::uint32_t word : image.pixels) {
    EXPECT_EQ(word >> 24, 0xFFu);
    EXPECT_NEAR(int((word >> 16) & 0xFF), colour.red, 1);
    EXPECT_NEAR(int((word >> 8) & 0xFF), colour.green, 1);
    EXPECT_NEAR(int(word & 0xFF), colour.blue, 1);
  }

  const Bytes8 textured = testing::EncodeJpeg(testing::TexturedPicture(96, 64));
  const RgbImage rgb = DecodeJpeg(textured);
  const Xrgb32Image words = DecodeJpegToXrgb32(textured);
  ASSERT_EQ(words.width, rgb.width);
  ASSERT_EQ(words.height, rgb.height);
  for (int y = 0; y < rgb.height; ++y)
    for (int x = 0; x < rgb.width; ++x) ASSERT_EQ(words.PixelAt(x, y), rgb.PixelAt(x, y));
}

// Every cut and every single-byte change of a good file either decodes or throws ContentError:
// never a crash or a read past the end (run under the address sanitizer to see the latter).
TEST(ImageDecoders, SurviveTruncationAndCorruption) {
  struct Case {
    Bytes8 good;
    void (*decode)(Bytes);
  };
  const Case cases[] = {
      {testing::FixtureWindowIcon(), [](Bytes b) { DecodeIco(b); }},
      {testing::FixtureSpeakerPicture(), [](Bytes b) { DecodeDib24(b); }},
      {testing::EncodeJpeg(testing::TexturedPicture(96, 64)), [](Bytes b) { DecodeJpeg(b); }},
      {testing::EncodeJpeg(testing::TexturedPicture(96, 64)),
       [](Bytes b) { DecodeJpegToXrgb32(b); }},
  };
  std::mt19937 random(1256);
  for (const Case& c : cases) {
    EXPECT_NO_THROW(c.decode(c.good));
    for (std::size_t cut = 0; cut < c.good.size(); cut += 1 + cut / 16) {
      const Bytes8 prefix(c.good.begin(), c.good.begin() + cut);
      EXPECT_THROW(c.decode(prefix), ContentError) << "cut at " << cut;
    }
    for (int round = 0; round < 300; ++round) {
      Bytes8 bad = c.good;
      bad[std::uniform_int_distribution<std::size_t>(0, 200)(random) % bad.size()] =
          static_cast<std::uint8_t>(random());
      try {
        c.decode(bad);
      } catch (const ContentError&) {
      }
    }
  }
}

}  // namespace
}  // namespace nadrasil
