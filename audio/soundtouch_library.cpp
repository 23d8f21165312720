// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/soundtouch_library.h"

namespace nadrasil {
namespace {

SoundTouchLibrary Load() {
  // Kept for the rest of the run, like every stretcher made from it.
  SoundTouchLibrary library;
  NADRASIL_FILL_LIBRARY_TABLE(library, "libSoundTouchDll.so.1", NADRASIL_SOUNDTOUCH_FUNCTIONS);
  return library;
}

}  // namespace

const SoundTouchLibrary& LoadSoundTouch() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const SoundTouchLibrary library = Load();
  return library;
}

}  // namespace nadrasil
