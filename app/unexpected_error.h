// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace nadrasil {

// Exit status of a program that met an error it was not made to handle.
inline constexpr int UnexpectedErrorStatus = 70;

// Says what went wrong on standard error and in a plain message box, then ends the process with
// UnexpectedErrorStatus without running any further step of the program: after such an error
// its windows are in no state to be trusted.
[[noreturn]] void EndWithUnexpectedError(std::string_view what);

}  // namespace nadrasil
