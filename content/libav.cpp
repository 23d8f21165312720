// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/libav.h"

#include <string>

namespace nadrasil {
namespace {

std::string SharedObjectName(const char* library, int major) {
  return std::string("lib") + library + ".so." + std::to_string(major);
}

Libav Load() {
  // Kept for the rest of the run: decoders made from them are used until the program ends.
  Libav libav;
  NADRASIL_FILL_LIBRARY_TABLE(libav, SharedObjectName("avutil", LIBAVUTIL_VERSION_MAJOR),
                              NADRASIL_LIBAVUTIL_FUNCTIONS);
  NADRASIL_FILL_LIBRARY_TABLE(libav, SharedObjectName("avcodec", LIBAVCODEC_VERSION_MAJOR),
                              NADRASIL_LIBAVCODEC_FUNCTIONS);
  return libav;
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
