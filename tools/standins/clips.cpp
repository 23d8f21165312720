// SPDX-License-Identifier: GPL-3.0-or-later
#include <stdexcept>

#include "tools/standins/generators.h"

namespace nadrasil::tools {

void GenerateClips(const std::filesystem::path&) { throw std::runtime_error("clips: not written yet"); }

}  // namespace nadrasil::tools
