// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/soundtouch_library.h"

#include "content/shared_library.h"

namespace nadrasil {
namespace {

SoundTouchLibrary Load() {
  // Kept for the rest of the run, like every stretcher made from it.
  static const SharedLibrary library("libSoundTouchDll.so.1");
  return {
      NADRASIL_LIBRARY_FUNCTION(library, soundtouch_createInstance),
      NADRASIL_LIBRARY_FUNCTION(library, soundtouch_destroyInstance),
      NADRASIL_LIBRARY_FUNCTION(library, soundtouch_setSampleRate),
      NADRASIL_LIBRARY_FUNCTION(library, soundtouch_setChannels),
      NADRASIL_LIBRARY_FUNCTION(library, soundtouch_setTempo),
      NADRASIL_LIBRARY_FUNCTION(library, soundtouch_putSamples),
      NADRASIL_LIBRARY_FUNCTION(library, soundtouch_receiveSamples),
      NADRASIL_LIBRARY_FUNCTION(library, soundtouch_numSamples),
      NADRASIL_LIBRARY_FUNCTION(library, soundtouch_flush),
  };
}

}  // namespace

const SoundTouchLibrary& LoadSoundTouch() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const SoundTouchLibrary library = Load();
  return library;
}

}  // namespace nadrasil
