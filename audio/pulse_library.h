// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

namespace nadrasil {

// The functions of the sound server's client library that the sound output calls. The library
// (and the codecs and network libraries it brings with it) is loaded on the first recitation, not
// when the program starts: a sitting that plays nothing never needs it.
struct Pulse {
  decltype(&pa_threaded_mainloop_new) mainloopNew;
  decltype(&pa_threaded_mainloop_free) mainloopFree;
  decltype(&pa_threaded_mainloop_start) mainloopStart;
  decltype(&pa_threaded_mainloop_stop) mainloopStop;
  decltype(&pa_threaded_mainloop_lock) mainloopLock;
  decltype(&pa_threaded_mainloop_unlock) mainloopUnlock;
  decltype(&pa_threaded_mainloop_get_api) mainloopApi;
  decltype(&pa_threaded_mainloop_set_name) mainloopSetName;
  decltype(&pa_context_new) contextNew;
  decltype(&pa_context_unref) contextUnref;
  decltype(&pa_context_connect) contextConnect;
  decltype(&pa_context_disconnect) contextDisconnect;
  decltype(&pa_context_get_state) contextState;
  decltype(&pa_context_set_state_callback) contextSetStateCallback;
  decltype(&pa_stream_new) streamNew;
  decltype(&pa_stream_unref) streamUnref;
  decltype(&pa_stream_connect_playback) streamConnectPlayback;
  decltype(&pa_stream_disconnect) streamDisconnect;
  decltype(&pa_stream_get_state) streamState;
  decltype(&pa_stream_set_state_callback) streamSetStateCallback;
  decltype(&pa_stream_set_write_callback) streamSetWriteCallback;
  decltype(&pa_stream_writable_size) streamWritableSize;
  decltype(&pa_stream_write) streamWrite;
  decltype(&pa_stream_drain) streamDrain;
  decltype(&pa_stream_get_time) streamTime;
  decltype(&pa_operation_unref) operationUnref;
};

// Loads the client library of the major version the program was built against, once; throws
// ContentError naming the library or function that is missing.
const Pulse& LoadPulse();

}  // namespace nadrasil
