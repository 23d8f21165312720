// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/shared_library.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace nadrasil {

// Each entry: the table's member and the library's function; one list per library.
// clang-format off
#define NADRASIL_LIBAVCODEC_FUNCTIONS(F) \
  F(findDecoder, avcodec_find_decoder) \
  F(allocContext, avcodec_alloc_context3) \
  F(freeContext, avcodec_free_context) \
  F(open, avcodec_open2) \
  F(sendPacket, avcodec_send_packet) \
  F(receiveFrame, avcodec_receive_frame) \
  F(packetAlloc, av_packet_alloc) \
  F(packetFree, av_packet_free)
#define NADRASIL_LIBAVUTIL_FUNCTIONS(F) \
  F(frameAlloc, av_frame_alloc) \
  F(frameFree, av_frame_free) \
  F(frameUnref, av_frame_unref) \
  F(bufferAlloc, av_buffer_alloc) \
  F(bufferUnref, av_buffer_unref) \
  F(mallocz, av_mallocz) \
  F(defaultChannelLayout, av_channel_layout_default) \
  F(setLogLevel, av_log_set_level)
// clang-format on

// The functions of libavcodec and libavutil that clip decoding calls. The libraries (and the
// many they bring with them) are loaded the first time a clip is decoded, not when the program
// starts, where the build loads them at run time: the table of contents needs none of them.
struct Libav {
  NADRASIL_LIBAVCODEC_FUNCTIONS(NADRASIL_LIBRARY_TABLE_MEMBER)
  NADRASIL_LIBAVUTIL_FUNCTIONS(NADRASIL_LIBRARY_TABLE_MEMBER)
};

// Loads the libraries of the major versions the program was built against, once; throws
// LibraryError naming the library or function that is missing.
const Libav& LoadLibav();

}  // namespace nadrasil
