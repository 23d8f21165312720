// SPDX-License-Identifier: GPL-3.0-or-later
// nadrasil-standins: writes the stand-in content that the reader is built with until the real
// pictures, texts and recordings are dropped into assets/.
#include <array>
#include <cstdio>
#include <exception>
#include <string_view>

#include "tools/standins/generators.h"

namespace {

using namespace nadrasil::tools;

struct Generator {
  std::string_view name;
  void (*run)(const std::filesystem::path&);
};

// The verse table comes from the recitations, so after them.
constexpr std::array<Generator, 5> Generators{{
    {"pictures", GeneratePictures},
    {"icons", GenerateIconAndSpeaker},
    {"commentary", GenerateCommentaries},
    {"clips", GenerateClips},
    {"verses", GenerateVerseTable},
}};

int Usage() {
  std::fprintf(stderr,
               "usage: nadrasil-standins ASSETS_DIR [pictures|icons|commentary|clips|verses]...\n"
               "writes every kind when none is named\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::filesystem::path assets = argv[1];
  try {
    if (argc == 2) {
      for (const Generator& generator : Generators) generator.run(assets);
      return 0;
    }
    for (int i = 2; i < argc; ++i) {
      const Generator* found = nullptr;
      for (const Generator& generator : Generators)
        if (generator.name == argv[i]) found = &generator;
      if (!found) return Usage();
      found->run(assets);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "nadrasil-standins: %s\n", error.what());
    return 1;
  }
  return 0;
}
