// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/audio_input.h"
#include "audio/audio_output.h"
#include "content/content_store.h"

namespace nadrasil {

// Shows the main window and runs the event loop of the application (which must exist) until the
// program ends; returns the exit status. An error while the main window is being built ends the
// program through EndWithUnexpectedError, as one met while handling an event does.
int RunReader(const ContentStore& store, AudioOutput& output, AudioInput& input);

}  // namespace nadrasil
