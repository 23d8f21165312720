// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/libav.h"

#include <string>

#include "content/shared_library.h"

namespace nadrasil {
namespace {

std::string SharedObjectName(const char* library, int major) {
  return std::string("lib") + library + ".so." + std::to_string(major);
}

Libav Load() {
  // Kept for the rest of the run: decoders made from them are used until the program ends.
  static const SharedLibrary util(SharedObjectName("avutil", LIBAVUTIL_VERSION_MAJOR));
  static const SharedLibrary codec(SharedObjectName("avcodec", LIBAVCODEC_VERSION_MAJOR));
  return {
      codec.Find<decltype(avcodec_find_decoder)>("avcodec_find_decoder"),
      codec.Find<decltype(avcodec_alloc_context3)>("avcodec_alloc_context3"),
      codec.Find<decltype(avcodec_free_context)>("avcodec_free_context"),
      codec.Find<decltype(avcodec_open2)>("avcodec_open2"),
      codec.Find<decltype(avcodec_send_packet)>("avcodec_send_packet"),
      codec.Find<decltype(avcodec_receive_frame)>("avcodec_receive_frame"),
      codec.Find<decltype(av_packet_alloc)>("av_packet_alloc"),
      codec.Find<decltype(av_packet_free)>("av_packet_free"),
      util.Find<decltype(av_frame_alloc)>("av_frame_alloc"),
      util.Find<decltype(av_frame_free)>("av_frame_free"),
      util.Find<decltype(av_frame_unref)>("av_frame_unref"),
      util.Find<decltype(av_buffer_alloc)>("av_buffer_alloc"),
      util.Find<decltype(av_buffer_unref)>("av_buffer_unref"),
      util.Find<decltype(av_mallocz)>("av_mallocz"),
      util.Find<decltype(av_channel_layout_default)>("av_channel_layout_default"),
      util.Find<decltype(av_log_set_level)>("av_log_set_level"),
  };
}

}  // namespace

const Libav& LoadLibav() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const Libav libav = [] {
    const Libav loaded = Load();
    // libavcodec would print its own complaints about a bad block on standard error, between
    // ours; a rejected block is reported through ClipDecoding::failedBlocks instead.
    loaded.setLogLevel(AV_LOG_QUIET);
    return loaded;
  }();
  return libav;
}

}  // namespace nadrasil
