// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes built into the program are exactly the files under assets/: each asset's SHA-256,
// taken from its file when the program was built, matches the embedded bytes and the file now.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/sha.h>
}

#include "asset_file_digests.h"
#include "content/content_store.h"

namespace nadrasil {
namespace {

// libavutil's SHA-256, as the program links libavutil anyway.
std::string Sha256(Bytes bytes) {
  AVSHA* sha = av_sha_alloc();
  av_sha_init(sha, 256);
  av_sha_update(sha, bytes.data(), static_cast<unsigned int>(bytes.size()));
  std::array<std::uint8_t, 32> digest{};
  av_sha_final(sha, digest.data());
  av_free(sha);
  std::string hex;
  for (const std::uint8_t byte : digest) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

std::vector<std::uint8_t> ReadAssetFile(const std::string& name) {
  std::ifstream in(std::string(NADRASIL_ASSETS_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedAssets, DigestIsTheKnownSha256OfAKnownText) {
  const std::string abc = "abc";  // FIPS 180-2, appendix B.1
  EXPECT_EQ(Sha256({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(EmbeddedAssets, AreTheFilesUnderAssetsByteForByte) {
  ASSERT_EQ(AssetFileDigests.size(), std::size_t(AssetCount));
  for (int index = 0; index < AssetCount; ++index) {
    const AssetId id = AssetAt(index);
    const AssetFileDigest& built = AssetFileDigests[std::size_t(index)];
    SCOPED_TRACE(AssetDisplayName(id));
    // The build's list of files and the program's names for the assets agree on the order.
    ASSERT_EQ(built.file, AssetFileName(id));
    const Bytes embedded = EmbeddedAssets()[std::size_t(index)];
    EXPECT_EQ(embedded.size(), built.size);
    EXPECT_EQ(Sha256(embedded), built.sha256) << "the program holds other bytes than the file had";
    EXPECT_EQ(Sha256(ReadAssetFile(std::string(built.file))), built.sha256)
        << "the file changed since the program was built";
  }
}

}  // namespace
}  // namespace nadrasil
