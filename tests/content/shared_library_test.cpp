// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/shared_library.h"

#include <gtest/gtest.h>

#include <string>

#include "content/libav.h"

namespace nadrasil {
namespace {

std::string ErrorOf(void (*attempt)()) {
  try {
    attempt();
  } catch (const LibraryError& error) {
    return error.what();
  }
  return "(no error)";
}

// What the user is told when a library that recitations need is missing.
// A library error, not a content error: the installation is at fault, not the content.
TEST(SharedLibrary, AMissingLibraryOrFunctionIsNamedWithTheReason) {
  const std::string library = ErrorOf([] { SharedLibrary("libnadrasil-absent.so.7"); });
  EXPECT_NE(library.find("cannot load libnadrasil-absent.so.7: "), std::string::npos) << library;
  EXPECT_NE(library.find("No such file"), std::string::npos) << library;
  const std::string function =
      ErrorOf([] { SharedLibrary("libm.so.6").Find<void()>("no_such_function"); });
  EXPECT_NE(function.find("libm.so.6 has no no_such_function"), std::string::npos) << function;
}

TEST(Libav, LoadsTheDecoderOfTheMajorVersionBuiltAgainst) {
  const Libav& av = LoadLibav();
  // Each member holds the function it is named after (two of the same type cannot be swapped).
  EXPECT_EQ(reinterpret_cast<void*>(av.frameFree),
            SharedLibrary("libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR))
                .Find<void()>("av_frame_free"));
  const AVCodec* codec = av.findDecoder(AV_CODEC_ID_WMAV2);
  ASSERT_NE(codec, nullptr);
  EXPECT_STREQ(codec->name, "wmav2");
  EXPECT_EQ(&LoadLibav(), &av) << "loaded once";
}

}  // namespace
}  // namespace nadrasil
