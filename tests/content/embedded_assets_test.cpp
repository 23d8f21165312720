// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes built into the program are exactly the files under assets/: each asset's SHA-256,
// taken from its file when the program was built, matches the embedded bytes and the file now.
#include <gtest/gtest.h>

#include <string>

#include "asset_file_digests.h"
#include "content/content_store.h"
#include "tests/support/sha256.h"
#include "tests/support/test_files.h"

namespace nadrasil {
namespace {

using testing::Sha256;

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
    EXPECT_EQ(Sha256(testing::ShippedAsset(std::string(built.file))), built.sha256)
        << "the file changed since the program was built";
  }
}

}  // namespace
}  // namespace nadrasil
