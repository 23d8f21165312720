// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>

#include "tools/asset_check/asset_check.h"
#include "tools/nadrasil_assets/commands.h"

namespace nadrasil::tools {

int RunCheck(std::span<const std::string_view> args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: nadrasil-assets check ASSETS_DIR\n");
    return 2;
  }
  const std::vector<Problem> problems = CheckAssetDirectory(std::string(args[0]));
  for (const Problem& problem : problems)
    std::fprintf(stderr, "%s: %s\n", problem.file.c_str(), problem.rule.c_str());
  if (!problems.empty()) {
    std::fprintf(stderr, "%zu asset problem(s): fix or replace the files named above\n",
                 problems.size());
    return 1;
  }
  return 0;
}

}  // namespace nadrasil::tools
