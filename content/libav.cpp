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
      NADRASIL_LIBRARY_FUNCTION(codec, avcodec_find_decoder),
      NADRASIL_LIBRARY_FUNCTION(codec, avcodec_alloc_context3),
      NADRASIL_LIBRARY_FUNCTION(codec, avcodec_free_context),
      NADRASIL_LIBRARY_FUNCTION(codec, avcodec_open2),
      NADRASIL_LIBRARY_FUNCTION(codec, avcodec_send_packet),
      NADRASIL_LIBRARY_FUNCTION(codec, avcodec_receive_frame),
      NADRASIL_LIBRARY_FUNCTION(codec, av_packet_alloc),
      NADRASIL_LIBRARY_FUNCTION(codec, av_packet_free),
      NADRASIL_LIBRARY_FUNCTION(util, av_frame_alloc),
      NADRASIL_LIBRARY_FUNCTION(util, av_frame_free),
      NADRASIL_LIBRARY_FUNCTION(util, av_frame_unref),
      NADRASIL_LIBRARY_FUNCTION(util, av_buffer_alloc),
      NADRASIL_LIBRARY_FUNCTION(util, av_buffer_unref),
      NADRASIL_LIBRARY_FUNCTION(util, av_mallocz),
      NADRASIL_LIBRARY_FUNCTION(util, av_channel_layout_default),
      NADRASIL_LIBRARY_FUNCTION(util, av_log_set_level),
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
