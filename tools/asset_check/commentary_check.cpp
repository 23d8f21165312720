// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/asset_check/asset_check.h"

namespace nadrasil::tools {

// Placeholder until the rules are written.
Violations CheckCommentary(Bytes, int) { return {}; }

}  // namespace nadrasil::tools
