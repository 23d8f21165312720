// SPDX-License-Identifier: GPL-3.0-or-later
// The asset checker on a single file: the first byte picks the asset (its index modulo the number
// of assets), the rest are the file's bytes. A check reports what is wrong; it never throws.
#include "fuzz/fuzz_check.h"
#include "tools/asset_check/asset_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nadrasil;
  if (size == 0) return 0;
  const AssetId id = AssetAt(data[0] % AssetCount);
  const Bytes file(data + 1, size - 1);
  const tools::Violations violations = tools::CheckAsset(id, file);
  for (const std::string& violation : violations) NADRASIL_FUZZ_CHECK(!violation.empty());
  if (id.kind == AssetKind::CommentaryText) {
    NADRASIL_FUZZ_CHECK(tools::LongestLineLength(file) <= int(file.size()));
    NADRASIL_FUZZ_CHECK(tools::WordEndingTatweelCount(file) <= int(file.size()));
  }
  return 0;
}
