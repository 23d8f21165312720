// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "tools/nadrasil_assets/commands.h"

namespace nadrasil::tools {

int RunEncode(std::span<const std::string_view>) {
  std::fprintf(stderr, "encode: not built yet\n");
  return 1;
}

int RunDecode(std::span<const std::string_view>) {
  std::fprintf(stderr, "decode: not built yet\n");
  return 1;
}

}  // namespace nadrasil::tools
