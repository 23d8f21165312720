// SPDX-License-Identifier: GPL-3.0-or-later
// Run by the build: writes a header with the size and SHA-256 of every asset file, in the order
// AssetAt() gives, and a depfile naming the files, so that changing one takes the digests anew.
//   write_asset_digests ASSETS_DIR OUT.h DEPFILE
#include <cstdio>
#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "content/asset_id.h"
#include "tests/support/sha256.h"
#include "tools/file_io/file_io.h"

int main(int argc, char** argv) {
  using namespace nadrasil;
  if (argc != 4) {
    std::fprintf(stderr, "usage: write_asset_digests ASSETS_DIR OUT.h DEPFILE\n");
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  std::ostringstream header;
  std::string dependencies = std::string(argv[2]) + ":";
  header << "// Written by write_asset_digests at build time from the files under assets/.\n"
            "#pragma once\n\n#include <array>\n#include <cstddef>\n#include <string_view>\n\n"
            "struct AssetFileDigest {\n  std::string_view file;\n  std::size_t size;\n"
            "  std::string_view sha256;\n};\n\n"
            "inline constexpr std::array<AssetFileDigest, "
         << AssetCount << "> AssetFileDigests{{\n";
  try {
    for (int index = 0; index < AssetCount; ++index) {
      const std::string name = AssetFileName(AssetAt(index));
      const std::vector<std::uint8_t> bytes =
          tools::ReadFileBounded(directory / name, tools::LargestToolInput);
      header << "    {\"" << name << "\", " << bytes.size() << ", \"" << testing::Sha256(bytes)
             << "\"},\n";
      dependencies += " \\\n  " + (directory / name).string();
    }
    header << "}};\n";
    const std::string text = header.str();
    tools::WriteFileAtomically(argv[2],
                               {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    dependencies += "\n";
    tools::WriteFileAtomically(
        argv[3], {reinterpret_cast<const std::uint8_t*>(dependencies.data()), dependencies.size()});
  } catch (const std::exception& error) {
    std::fprintf(stderr, "write_asset_digests: %s\n", error.what());
    return 1;
  }
  return 0;
}
