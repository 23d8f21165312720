// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/picture_fixtures.h"
#include "tools/asset_check/asset_check.h"

namespace nadrasil::tools {
namespace {

using nadrasil::testing::FixtureSpeakerPicture;
using nadrasil::testing::FixtureWindowIcon;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ByteVector = std::vector<std::uint8_t>;

// The icon and the speaker picture are made here as the book's must be (tests/support/
// picture_fixtures.h), then broken one way at a time.

// Fixed places in the 1,078-byte icon: two 16-byte directory entries from byte 6, the 32x32
// image from byte 38 and the 16x16 image from byte 782; in each image a 40-byte header, a 64-byte
// palette, the colour rows and then the mask rows, both bottom-up.
constexpr std::size_t FirstEntry = 6, SecondEntry = 22, LargeImage = 38;
constexpr std::size_t LargeColourRows = LargeImage + 40 + 64,
                      LargeMaskRows = LargeColourRows + 16 * 32;

void Put32(ByteVector& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct BrokenFile {
  const char* name;
  std::function<void(ByteVector&)> mutate;
  const char* message;
};

// Byte of the 32x32 colour image holding pixel (x, y), top-down; the high nibble is the even x.
std::size_t LargeColourByte(int x, int y) { return LargeColourRows + (31 - y) * 16 + x / 2; }

const BrokenFile BrokenIcons[] = {
    {"OneByteShort", [](ByteVector& b) { b.pop_back(); }, "is 1077 bytes; it must be 1,078"},
    {"OneImageCounted", [](ByteVector& b) { b[4] = 1; },
     "has header (reserved 0, type 1, count 1); it must be (0, 1, 2)"},
    {"SmallImageListedFirst",
     [](ByteVector& b) {
       std::swap_ranges(b.begin() + FirstEntry, b.begin() + SecondEntry, b.begin() + SecondEntry);
     },
     "lists the 16x16 image first; the 32x32 image must come first"},
    {"LargeImageListedAs48", [](ByteVector& b) { b[FirstEntry] = 48; },
     "directory entry 1 is 48x32; it must be 32x32"},
    {"WrongImageByteCount", [](ByteVector& b) { Put32(b, FirstEntry + 8, 760); },
     "directory entry 1 gives 760 bytes; the 32x32 image takes 744"},
    {"WrongImageOffset", [](ByteVector& b) { Put32(b, SecondEntry + 12, 790); },
     "directory entry 2 starts at byte 790; the 16x16 image must start at byte 782"},
    {"HeaderWithoutTheMaskHeight", [](ByteVector& b) { Put32(b, LargeImage + 8, 32); },
     "the 32x32 image has a bitmap header of 32x32"},
    {"NonStandardPalette", [](ByteVector& b) { b[LargeImage + 40 + 4 * 7] = 200; },
     "the 32x32 image has palette entry 7 RGB(192,192,200); the standard 16-colour palette has "
     "RGB(192,192,192)"},
    {"RedPixelOnThePage",
     [](ByteVector& b) {
       auto& pair = b[LargeColourByte(20, 20)];
       pair = static_cast<std::uint8_t>((pair & 0x0F) | 9 << 4);  // palette 9 is red
     },
     "the 32x32 image has 1 visible pixel(s) neither black nor white, first RGB(255,0,0) at (20, "
     "20)"},
    {"WhiteUnderATransparentPixel", [](ByteVector& b) { b[LargeColourByte(31, 0)] |= 0x0F; },
     "the 32x32 image has 1 transparent pixel(s) whose colour is not black, first RGB(255,255,255) "
     "at (31, 0)"},
    {"MaskAllOpaque",
     [](ByteVector& b) {
       std::fill(b.begin() + LargeMaskRows, b.begin() + LargeMaskRows + 128, 0);
     },
     "the 32x32 image has no transparent pixel"},
};

class BrokenIcon : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenIcon, IsTurnedAwayForThatReasonAlone) {
  ByteVector icon = FixtureWindowIcon();
  GetParam().mutate(icon);
  EXPECT_THAT(CheckWindowIcon(icon), ElementsAre(HasSubstr(GetParam().message)));
}

INSTANTIATE_TEST_SUITE_P(IconCheck, BrokenIcon, ::testing::ValuesIn(BrokenIcons),
                         [](const auto& info) { return std::string(info.param.name); });

// The speaker picture: a 40-byte header, then 32 rows of 96 bytes, bottom-up, blue green red.
std::size_t SpeakerPixel(int x, int y) { return 40 + (31 - y) * 96 + 3 * x; }

const BrokenFile BrokenSpeakers[] = {
    {"ForeignColour",
     [](ByteVector& b) {
       const std::size_t at = SpeakerPixel(3, 5);
       b[at] = 10, b[at + 1] = 10, b[at + 2] = 250;
     },
     "has 1 pixel(s) outside its six colours, first RGB(250,10,10) at (3, 5)"},
    {"TopDown", [](ByteVector& b) { Put32(b, 8, static_cast<std::uint32_t>(-32)); },
     "has a bitmap header of 32x-32"},
    {"ThirtyTwoBits", [](ByteVector& b) { b[14] = 32; }, "has a bitmap header of 32x32, 32 bits"},
    {"WithAFileHeaderInFront", [](ByteVector& b) { b.insert(b.begin(), 14, 0); },
     "is 3126 bytes; it must be 3,112"},
};

class BrokenSpeaker : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenSpeaker, IsTurnedAwayForThatReasonAlone) {
  ByteVector speaker = FixtureSpeakerPicture();
  GetParam().mutate(speaker);
  EXPECT_THAT(CheckSpeakerPicture(speaker), ElementsAre(HasSubstr(GetParam().message)));
}

INSTANTIATE_TEST_SUITE_P(SpeakerCheck, BrokenSpeaker, ::testing::ValuesIn(BrokenSpeakers),
                         [](const auto& info) { return std::string(info.param.name); });

// Keeps the cases above honest: only what each one breaks can make the check fail.
TEST(IconCheck, AnIconAndASpeakerMadeAsTheBooksArePass) {
  EXPECT_THAT(CheckWindowIcon(FixtureWindowIcon()), ElementsAre());
  EXPECT_THAT(CheckSpeakerPicture(FixtureSpeakerPicture()), ElementsAre());
}

TEST(IconCheck, EveryShortenedFileIsTurnedAwayByItsLength) {
  const ByteVector icon = FixtureWindowIcon();
  const ByteVector speaker = FixtureSpeakerPicture();
  for (std::size_t length = 0; length < icon.size(); ++length)
    EXPECT_THAT(CheckWindowIcon(Bytes(icon.data(), length)),
                ElementsAre(HasSubstr("it must be 1,078")));
  for (std::size_t length = 0; length < speaker.size(); ++length)
    EXPECT_THAT(CheckSpeakerPicture(Bytes(speaker.data(), length)),
                ElementsAre(HasSubstr("it must be 3,112")));
}

}  // namespace
}  // namespace nadrasil::tools
