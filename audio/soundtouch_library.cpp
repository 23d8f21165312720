// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/soundtouch_library.h"

#include "content/shared_library.h"

namespace nadrasil {
namespace {

SoundTouchLibrary Load() {
  // Kept for the rest of the run, like every stretcher made from it.
  static const SharedLibrary library("libSoundTouchDll.so.1");
#define NADRASIL_SOUNDTOUCH_FUNCTION(name) library.Find<decltype(name)>(#name)
  return {
      NADRASIL_SOUNDTOUCH_FUNCTION(soundtouch_createInstance),
      NADRASIL_SOUNDTOUCH_FUNCTION(soundtouch_destroyInstance),
      NADRASIL_SOUNDTOUCH_FUNCTION(soundtouch_setSampleRate),
      NADRASIL_SOUNDTOUCH_FUNCTION(soundtouch_setChannels),
      NADRASIL_SOUNDTOUCH_FUNCTION(soundtouch_setTempo),
      NADRASIL_SOUNDTOUCH_FUNCTION(soundtouch_putSamples),
      NADRASIL_SOUNDTOUCH_FUNCTION(soundtouch_receiveSamples),
      NADRASIL_SOUNDTOUCH_FUNCTION(soundtouch_numSamples),
      NADRASIL_SOUNDTOUCH_FUNCTION(soundtouch_flush),
  };
#undef NADRASIL_SOUNDTOUCH_FUNCTION
}

}  // namespace

const SoundTouchLibrary& LoadSoundTouch() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const SoundTouchLibrary library = Load();
  return library;
}

}  // namespace nadrasil
