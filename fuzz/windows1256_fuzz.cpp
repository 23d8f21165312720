// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows-1256 decoder on any bytes: one character per byte, ASCII unchanged.
#include "content/decoders.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = nadrasil::DecodeWindows1256({data, size});
  NADRASIL_FUZZ_CHECK(text.size() == size);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] < 0x80)
      NADRASIL_FUZZ_CHECK(text[i] == data[i]);
    else
      NADRASIL_FUZZ_CHECK(text[i] >= 0xA0 && !(text[i] >= 0xD800 && text[i] <= 0xDFFF));
  }
  return 0;
}
