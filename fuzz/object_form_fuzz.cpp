// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the unwrap parser on arbitrary bytes. A refusal is the expected outcome; anything
// else that escapes (a crash, another exception, a leak) is a finding.
#include <cstddef>
#include <cstdint>

#include "tools/object_form/object_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    nadrasil::tools::UnwrapSoundObject({data, size});
  } catch (const nadrasil::tools::ObjectFormError&) {
  }
  return 0;
}
