// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>

#include "tools/asset_check/asset_check.h"
#include "tools/nadrasil_assets/commands.h"

namespace nadrasil::tools {

// Takes exactly one argument, the assets directory; any other count prints usage and exits with 2.
int RunCheck(std::span<const std::string_view> args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: nadrasil-assets check ASSETS_DIR\n");
    return 2;
  }
  // The exit status is whatever ReportAssetProblems returns for that directory.
  return ReportAssetProblems(std::string(args[0]));
}

}  // namespace nadrasil::tools
