// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>

#include "content/decoders.h"

namespace nadrasil {
namespace {

// glibc's own table for the code page is the reference.
char16_t ViaIconv(std::uint8_t byte) {
  // Opens a fresh converter on each call, from the single-byte code page to little-endian UTF-16,
  // so two output bytes make one code unit.
  iconv_t convert = iconv_open("UTF-16LE", "CP1256");
  EXPECT_NE(convert, reinterpret_cast<iconv_t>(-1));
  char in[1] = {static_cast<char>(byte)};
  char out[4] = {};
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  const std::size_t result = iconv(convert, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(convert);
  EXPECT_NE(result, static_cast<std::size_t>(-1)) << int(byte);
  // Each byte must yield exactly one UTF-16 code unit. A byte glibc cannot map, or one giving two
  // units, fails here.
  EXPECT_EQ(sizeof out - outLeft, 2u) << int(byte);
  // Low byte first, as UTF-16LE orders them.
  return static_cast<char16_t>(static_cast<std::uint8_t>(out[0]) | static_cast<std::uint8_t>(out[1])
                                                                       << 8);
}

TEST(Windows1256, EveryByteMapsAsGlibcMapsIt) {
  // Each of the 256 byte values is decoded alone, so a mismatch names its byte.
  for (int byte = 0; byte < 256; ++byte) {
    const std::uint8_t b = static_cast<std::uint8_t>(byte);
    EXPECT_EQ(DecodeWindows1256(Bytes(&b, 1)), std::u16string(1, ViaIconv(b))) << byte;
  }
}

TEST(Windows1256, KeepsLineEndsTatweelAndHarakatOneCharacterPerByte) {
  const std::array<std::uint8_t, 9> text{0xC8, 0xDC, 0xC7, 0xF0, 0xF5, 0xF8, 0x20, 0x0D, 0x0A};
  // Nine bytes give nine characters: CR LF stays as two.
  EXPECT_EQ(DecodeWindows1256(text), u"ب\u0640ا\u064B\u064F\u0651 \r\n");
  EXPECT_EQ(DecodeWindows1256({}), u"");
}

}  // namespace
}  // namespace nadrasil
