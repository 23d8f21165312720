// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace nadrasil::tools {

// An embedded object that cannot be read or written. The message names the stream and the field
// at fault ("\1Ole: version is 0x01000001, not 0x02000001").
class ObjectFormError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A compound-file entry name as people write it: the control characters that start the names of
// an embedded object's streams shown as "\1" and "\2".
inline std::string PrintableName(std::string_view name) {
  std::string text;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20)
      text += "\\" + std::to_string(static_cast<unsigned char>(c));
    else
      text += c;
  }
  return text;
}

}  // namespace nadrasil::tools
