// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of a test's own under the system's temporary folder. Its name is made unique when it
// is created (mkdtemp), so two suites running at once on one machine, from two checkouts or two
// build presets, never share or empty each other's folders; it goes with everything in it.
#pragma once

#include <stdlib.h>  // mkdtemp

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nadrasil::testing {

class ScratchFolder {
 public:
  // Named "nadrasil-LABEL-" and six random characters.
  explicit ScratchFolder(std::string_view label) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("nadrasil-" + std::string(label) + "-XXXXXX"))
            .string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a scratch folder " + pattern + ": " +
                               std::strerror(errno));
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace nadrasil::testing
