// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/shared_library.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

namespace nadrasil {

// Each entry: the table's member and the library's function.
// clang-format off
#define NADRASIL_PULSE_FUNCTIONS(F) \
  F(mainloopNew, pa_threaded_mainloop_new) \
  F(mainloopFree, pa_threaded_mainloop_free) \
  F(mainloopStart, pa_threaded_mainloop_start) \
  F(mainloopStop, pa_threaded_mainloop_stop) \
  F(mainloopLock, pa_threaded_mainloop_lock) \
  F(mainloopUnlock, pa_threaded_mainloop_unlock) \
  F(mainloopApi, pa_threaded_mainloop_get_api) \
  F(mainloopSetName, pa_threaded_mainloop_set_name) \
  F(contextNew, pa_context_new) \
  F(contextUnref, pa_context_unref) \
  F(contextConnect, pa_context_connect) \
  F(contextDisconnect, pa_context_disconnect) \
  F(contextState, pa_context_get_state) \
  F(contextSetStateCallback, pa_context_set_state_callback) \
  F(contextRttimeNew, pa_context_rttime_new) \
  F(contextSourceInfoByIndex, pa_context_get_source_info_by_index) \
  F(rtclockNow, pa_rtclock_now) \
  F(streamNew, pa_stream_new) \
  F(streamUnref, pa_stream_unref) \
  F(streamConnectPlayback, pa_stream_connect_playback) \
  F(streamDisconnect, pa_stream_disconnect) \
  F(streamState, pa_stream_get_state) \
  F(streamSetStateCallback, pa_stream_set_state_callback) \
  F(streamSetWriteCallback, pa_stream_set_write_callback) \
  F(streamWrite, pa_stream_write) \
  F(streamDrain, pa_stream_drain) \
  F(streamTime, pa_stream_get_time) \
  F(streamLatency, pa_stream_get_latency) \
  F(streamUpdateTimingInfo, pa_stream_update_timing_info) \
  F(streamConnectRecord, pa_stream_connect_record) \
  F(streamSetReadCallback, pa_stream_set_read_callback) \
  F(streamPeek, pa_stream_peek) \
  F(streamDrop, pa_stream_drop) \
  F(streamDeviceIndex, pa_stream_get_device_index) \
  F(operationUnref, pa_operation_unref)
// clang-format on

// The functions of the sound server's client library that the sound output and the microphone
// call. The library (and the codecs and network libraries it brings with it) is loaded on the
// first recitation played or heard, not when the program starts: a sitting that does neither
// never needs it.
struct Pulse {
  NADRASIL_PULSE_FUNCTIONS(NADRASIL_LIBRARY_TABLE_MEMBER)
};

// Loads the client library of the major version the program was built against, once; throws
// LibraryError naming the library or function that is missing.
const Pulse& LoadPulse();

}  // namespace nadrasil
