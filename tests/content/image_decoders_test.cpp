// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "content/content_store.h"
#include "content/decoders.h"

namespace nadrasil {
namespace {

std::vector<std::uint8_t> Stored(AssetKind kind) {
  const Bytes bytes = EmbeddedAssets()[*AssetIndex({kind})];
  return {bytes.begin(), bytes.end()};
}

// Every cut and every single-byte change of a good file either decodes or throws ContentError:
// never a crash or a read past the end (run under the address sanitizer to see the latter).
TEST(ImageDecoders, SurviveTruncationAndCorruption) {
  struct Case {
    AssetKind kind;
    void (*decode)(Bytes);
  };
  const Case cases[] = {
      {AssetKind::WindowIcon, [](Bytes b) { DecodeIco(b); }},
      {AssetKind::SpeakerPicture, [](Bytes b) { DecodeDib24(b); }},
      {AssetKind::MainArt, [](Bytes b) { DecodeJpeg(b); }},
  };
  std::mt19937 random(1256);
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> good = Stored(c.kind);
    EXPECT_NO_THROW(c.decode(good));
    for (std::size_t cut = 0; cut < good.size(); cut += 1 + cut / 16) {
      const std::vector<std::uint8_t> prefix(good.begin(), good.begin() + cut);
      EXPECT_THROW(c.decode(prefix), ContentError) << "cut at " << cut;
    }
    for (int round = 0; round < 300; ++round) {
      std::vector<std::uint8_t> bad = good;
      bad[std::uniform_int_distribution<std::size_t>(0, 200)(random) % bad.size()] =
          static_cast<std::uint8_t>(random());
      try {
        c.decode(bad);
      } catch (const ContentError&) {
      }
    }
  }
}

TEST(ImageDecoders, IcoDirectoryPointingOutsideTheFileIsRefused) {
  std::vector<std::uint8_t> ico = Stored(AssetKind::WindowIcon);
  ico[6 + 16 + 12] = 0xFF;  // second image's offset far beyond the end
  ico[6 + 16 + 13] = 0xFF;
  EXPECT_THROW(DecodeIco(ico), ContentError);
}

TEST(ImageDecoders, DibMustBeUncompressedTwentyFourBit) {
  std::vector<std::uint8_t> dib = Stored(AssetKind::SpeakerPicture);
  dib[14] = 8;
  EXPECT_THROW(DecodeDib24(dib), ContentError);
}

}  // namespace
}  // namespace nadrasil
