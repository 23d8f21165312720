// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/shared_library.h"

#include <SoundTouchDLL.h>

namespace nadrasil {

// Each entry: the table's member and the library's function.
// clang-format off
#define NADRASIL_SOUNDTOUCH_FUNCTIONS(F) \
  F(create, soundtouch_createInstance) \
  F(destroy, soundtouch_destroyInstance) \
  F(setSampleRate, soundtouch_setSampleRate) \
  F(setChannels, soundtouch_setChannels) \
  F(setTempo, soundtouch_setTempo) \
  F(putSamples, soundtouch_putSamples) \
  F(receiveSamples, soundtouch_receiveSamples) \
  F(numSamples, soundtouch_numSamples) \
  F(flush, soundtouch_flush)
// clang-format on

// The functions of SoundTouch's C interface that slow recitation calls. Where the build loads it
// at run time, the library (and the vector maths library it brings) is loaded on the first slowed
// clip, not when the program starts.
struct SoundTouchLibrary {
  NADRASIL_SOUNDTOUCH_FUNCTIONS(NADRASIL_LIBRARY_TABLE_MEMBER)
};

// Loads the library of the major version the program was built against, once; throws
// LibraryError naming the library or function that is missing.
const SoundTouchLibrary& LoadSoundTouch();

}  // namespace nadrasil
