// SPDX-License-Identifier: GPL-3.0-or-later
#include <stdexcept>

#include "tools/standins/generators.h"

namespace nadrasil::tools {

void GenerateCommentaries(const std::filesystem::path&) { throw std::runtime_error("commentary: not written yet"); }

}  // namespace nadrasil::tools
