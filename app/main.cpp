// SPDX-License-Identifier: GPL-3.0-or-later
// Nadrasil: shows the table of contents and runs until it is closed or its exit word is clicked.
// The program takes no command line.
#include <memory>

#include "app/desktop_required.h"
#include "app/reader.h"
#include "app/reader_application.h"
#include "audio/first_use_audio_input.h"
#include "audio/first_use_audio_output.h"
#include "audio/system_audio_input.h"
#include "audio/system_audio_output.h"
#include "content/content_store.h"

// __GLIBC__ is known once any of the C library's headers is in.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main() {
#if defined(__GLIBC__)
  // Each chapter window's pictures are large blocks that live only while it is open. A fixed
  // threshold keeps every such block mapped on its own and handed back when freed; glibc's
  // default raises the threshold after the first free, and the heap then keeps them.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  const auto application = [] {
    const nadrasil::DesktopRequired desktop;
    return std::make_unique<nadrasil::ReaderApplication>();
  }();
  const nadrasil::ContentStore store;
  // Made on the first recitation, after the application; outlives the windows.
  nadrasil::FirstUseAudioOutput output(nadrasil::MakeSystemAudioOutput);
  // Made when the learner first recites to the program, and open only while it listens.
  nadrasil::FirstUseAudioInput input(nadrasil::MakeSystemAudioInput);
  return nadrasil::RunReader(store, output, input);
}
