// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/pulse_library.h"

#include "content/shared_library.h"

namespace nadrasil {
namespace {

Pulse Load() {
  // Kept for the rest of the run: the sound output's thread runs in it until the program ends.
  static const SharedLibrary pulse("libpulse.so.0");
  return {
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_threaded_mainloop_new),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_threaded_mainloop_free),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_threaded_mainloop_start),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_threaded_mainloop_stop),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_threaded_mainloop_lock),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_threaded_mainloop_unlock),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_threaded_mainloop_get_api),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_threaded_mainloop_set_name),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_context_new),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_context_unref),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_context_connect),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_context_disconnect),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_context_get_state),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_context_set_state_callback),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_stream_new),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_stream_unref),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_stream_connect_playback),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_stream_disconnect),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_stream_get_state),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_stream_set_state_callback),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_stream_set_write_callback),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_stream_writable_size),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_stream_write),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_stream_drain),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_stream_get_time),
      NADRASIL_LIBRARY_FUNCTION(pulse, pa_operation_unref),
  };
}

}  // namespace

const Pulse& LoadPulse() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const Pulse pulse = Load();
  return pulse;
}

}  // namespace nadrasil
