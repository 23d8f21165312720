// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string_view>

namespace nadrasil::tools {

// Each command takes the arguments after its name and returns the process's exit status.
int RunCheck(std::span<const std::string_view> args);
int RunEncode(std::span<const std::string_view> args);
int RunDecode(std::span<const std::string_view> args);
int RunUnwrap(std::span<const std::string_view> args);
int RunWrap(std::span<const std::string_view> args);
int RunAlign(std::span<const std::string_view> args);
int RunFollow(std::span<const std::string_view> args);

}  // namespace nadrasil::tools
