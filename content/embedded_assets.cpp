// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

#include "content/content_store.h"

namespace {

struct EmbeddedAsset {
  const std::uint8_t* data;
  std::uint64_t size;
};

}  // namespace

// Laid out by the build from the files under assets/.
extern "C" const EmbeddedAsset nadrasil_embedded_assets[nadrasil::AssetCount];

namespace nadrasil {

const AssetTable& EmbeddedAssets() {
  static const AssetTable table = [] {
    AssetTable t;
    for (int i = 0; i < AssetCount; ++i)
      t[i] = Bytes(nadrasil_embedded_assets[i].data, nadrasil_embedded_assets[i].size);
    return t;
  }();
  return table;
}

}  // namespace nadrasil
