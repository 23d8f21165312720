// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace nadrasil {

// Runs `run` later on the thread of the running QCoreApplication, from any thread: how the sound
// outputs' threads hand their reports over.
void PostToInterfaceThread(std::function<void()> run);

}  // namespace nadrasil
