// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <SoundTouchDLL.h>

namespace nadrasil {

// The functions of SoundTouch's C interface that slow recitation calls. The library (and the
// vector maths library it brings) is loaded on the first slowed clip, not when the program starts.
struct SoundTouchLibrary {
  decltype(&soundtouch_createInstance) create;
  decltype(&soundtouch_destroyInstance) destroy;
  decltype(&soundtouch_setSampleRate) setSampleRate;
  decltype(&soundtouch_setChannels) setChannels;
  decltype(&soundtouch_setTempo) setTempo;
  decltype(&soundtouch_putSamples) putSamples;
  decltype(&soundtouch_receiveSamples) receiveSamples;
  decltype(&soundtouch_numSamples) numSamples;
  decltype(&soundtouch_flush) flush;
};

// Loads the library of the major version the program was built against, once; throws
// ContentError naming the library or function that is missing.
const SoundTouchLibrary& LoadSoundTouch();

}  // namespace nadrasil
