// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/asset_check/asset_check.h"

namespace nadrasil::tools {

// Placeholder until the rules are written.
Violations CheckJpeg(Bytes, int, int) { return {}; }

}  // namespace nadrasil::tools
