// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace nadrasil {

// The functions of libavcodec and libavutil that clip decoding calls. The libraries (and the
// many they bring with them) are loaded the first time a clip is decoded, not when the program
// starts: the table of contents needs none of them.
struct Libav {
  decltype(&avcodec_find_decoder) findDecoder;
  decltype(&avcodec_alloc_context3) allocContext;
  decltype(&avcodec_free_context) freeContext;
  decltype(&avcodec_open2) open;
  decltype(&avcodec_send_packet) sendPacket;
  decltype(&avcodec_receive_frame) receiveFrame;
  decltype(&av_packet_alloc) packetAlloc;
  decltype(&av_packet_free) packetFree;
  decltype(&av_frame_alloc) frameAlloc;
  decltype(&av_frame_free) frameFree;
  decltype(&av_frame_unref) frameUnref;
  decltype(&av_buffer_alloc) bufferAlloc;
  decltype(&av_buffer_unref) bufferUnref;
  decltype(&av_mallocz) mallocz;
  decltype(&av_channel_layout_default) defaultChannelLayout;
  decltype(&av_log_set_level) setLogLevel;
};

// Loads the libraries of the major versions the program was built against, once; throws
// ContentError naming the library or function that is missing.
const Libav& LoadLibav();

}  // namespace nadrasil
