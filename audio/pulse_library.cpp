// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/pulse_library.h"

namespace nadrasil {
namespace {

Pulse Load() {
  // Kept for the rest of the run: the sound threads run in it until the program ends.
  Pulse pulse;
  NADRASIL_FILL_LIBRARY_TABLE(pulse, "libpulse.so.0", NADRASIL_PULSE_FUNCTIONS);
  return pulse;
}

}  // namespace

const Pulse& LoadPulse() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const Pulse pulse = Load();
  return pulse;
}

}  // namespace nadrasil
