// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace nadrasil::tools {

// Lays out the stand-in prose of one chapter as the lines of its commentary, without their
// CR LF, so that the text meets the chapter's figures exactly: its byte and line counts, its
// lines ending in a space, its marks and the longest-line width. Throws std::runtime_error when
// the prose cannot be fitted.
std::vector<std::u16string> FitCommentary(int chapter);

}  // namespace nadrasil::tools
