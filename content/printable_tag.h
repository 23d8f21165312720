// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>

#include "content/asset_id.h"

namespace nadrasil {

// A four-character code (a RIFF chunk id, say) in quotes, as text where it is printable ASCII
// and as \xNN escapes where it is not, so that a damaged file never puts raw bytes into a message.
inline std::string PrintableTag(Bytes tag) {
  std::string text = "\"";
  for (const std::uint8_t byte : tag) {
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    }
  }
  return text + "\"";
}

}  // namespace nadrasil
