// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "tools/asset_check/asset_check.h"

namespace nadrasil::tools {

// Prints each problem as "file: rule" on stderr. It returns 0 when there are none and 1 otherwise,
// and adds the summary line only in that case.
int ReportAssetProblems(const std::filesystem::path& directory) {
  const std::vector<Problem> problems = CheckAssetDirectory(directory);
  for (const Problem& problem : problems)
    std::fprintf(stderr, "%s: %s\n", problem.file.c_str(), problem.rule.c_str());
  if (problems.empty()) return 0;
  std::fprintf(stderr, "%zu asset problem(s): fix or replace the files named above\n",
               problems.size());
  return 1;
}

}  // namespace nadrasil::tools
