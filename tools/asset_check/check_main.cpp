// SPDX-License-Identifier: GPL-3.0-or-later
// nadrasil-check-assets ASSETS_DIR: the build's gate before the assets are built in. It checks
// and links nothing else, so building the reader needs none of the content tools.
#include <cstdio>

#include "tools/asset_check/asset_check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nadrasil-check-assets ASSETS_DIR\n");
    return 2;
  }
  return nadrasil::tools::ReportAssetProblems(argv[1]);
}
