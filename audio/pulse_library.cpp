// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/pulse_library.h"

#include "content/shared_library.h"

namespace nadrasil {
namespace {

Pulse Load() {
  // Kept for the rest of the run: the sound output's thread runs in it until the program ends.
  static const SharedLibrary pulse("libpulse.so.0");
#define NADRASIL_PULSE_FUNCTION(name) pulse.Find<decltype(name)>(#name)
  return {
      NADRASIL_PULSE_FUNCTION(pa_threaded_mainloop_new),
      NADRASIL_PULSE_FUNCTION(pa_threaded_mainloop_free),
      NADRASIL_PULSE_FUNCTION(pa_threaded_mainloop_start),
      NADRASIL_PULSE_FUNCTION(pa_threaded_mainloop_stop),
      NADRASIL_PULSE_FUNCTION(pa_threaded_mainloop_lock),
      NADRASIL_PULSE_FUNCTION(pa_threaded_mainloop_unlock),
      NADRASIL_PULSE_FUNCTION(pa_threaded_mainloop_get_api),
      NADRASIL_PULSE_FUNCTION(pa_threaded_mainloop_set_name),
      NADRASIL_PULSE_FUNCTION(pa_context_new),
      NADRASIL_PULSE_FUNCTION(pa_context_unref),
      NADRASIL_PULSE_FUNCTION(pa_context_connect),
      NADRASIL_PULSE_FUNCTION(pa_context_disconnect),
      NADRASIL_PULSE_FUNCTION(pa_context_get_state),
      NADRASIL_PULSE_FUNCTION(pa_context_set_state_callback),
      NADRASIL_PULSE_FUNCTION(pa_stream_new),
      NADRASIL_PULSE_FUNCTION(pa_stream_unref),
      NADRASIL_PULSE_FUNCTION(pa_stream_connect_playback),
      NADRASIL_PULSE_FUNCTION(pa_stream_disconnect),
      NADRASIL_PULSE_FUNCTION(pa_stream_get_state),
      NADRASIL_PULSE_FUNCTION(pa_stream_set_state_callback),
      NADRASIL_PULSE_FUNCTION(pa_stream_set_write_callback),
      NADRASIL_PULSE_FUNCTION(pa_stream_writable_size),
      NADRASIL_PULSE_FUNCTION(pa_stream_write),
      NADRASIL_PULSE_FUNCTION(pa_stream_drain),
      NADRASIL_PULSE_FUNCTION(pa_operation_unref),
  };
#undef NADRASIL_PULSE_FUNCTION
}

}  // namespace

const Pulse& LoadPulse() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const Pulse pulse = Load();
  return pulse;
}

}  // namespace nadrasil
