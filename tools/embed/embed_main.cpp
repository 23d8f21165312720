// SPDX-License-Identifier: GPL-3.0-or-later
// nadrasil-embed: writes C++ source that holds files' bytes, so that they are built into the
// program by the C++ compiler, with no assembler.
//   nadrasil-embed assets ASSETS_DIR OUT.cpp DEPFILE   every asset, in the order AssetAt() gives
//   nadrasil-embed file IN OUT.cpp NAMESPACE NAME      one file as `Bytes NAMESPACE::NAME()`
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "content/asset_id.h"

namespace {

using Path = std::filesystem::path;

std::vector<unsigned char> ReadAll(const Path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::runtime_error(path.string() + ": cannot be read");
  return bytes;
}

// An array of the file's bytes followed by a zero byte, so nothing reads into its neighbour.
void WriteArray(std::ostream& out, std::string_view name, const std::vector<unsigned char>& bytes,
                std::string_view attributes = "") {
  out << attributes << "alignas(16) const std::uint8_t " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i)
    out << (i % 24 == 0 ? "\n" : "") << unsigned(bytes[i]) << ',';
  out << "\n0};\n";
}

void Write(const Path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

const char* const Preamble =
    "// Written by nadrasil-embed at build time; do not edit.\n"
    "#include <cstdint>\n\n";

// The clips' own section, where the program's link places it apart (ELF files only).
const char* const ClipsSection =
    "#if defined(__ELF__)\n"
    "#define NADRASIL_CLIPS_SECTION [[gnu::section(\"nadrasil_clips\")]]\n"
    "#else\n"
    "#define NADRASIL_CLIPS_SECTION\n"
    "#endif\n\n";

int EmbedAssets(const Path& directory, const Path& output, const Path& depfile) {
  std::ostringstream source, sizes, table;
  std::string dependencies = output.string() + ":";
  source << Preamble << "#include \"content/content_store.h\"\n\n"
         << ClipsSection << "namespace {\n\n";
  for (int index = 0; index < nadrasil::AssetCount; ++index) {
    const Path file = directory / nadrasil::AssetFileName(nadrasil::AssetAt(index));
    const std::vector<unsigned char> bytes = ReadAll(file);
    source << "// " << nadrasil::AssetFileName(nadrasil::AssetAt(index)) << '\n';
    // The clips, read only when played, go in a section of their own, which the reader's link
    // puts in a segment of its own on Linux (app/clips_section.ld). Among the pictures and texts,
    // every page the kernel maps in around a picture being read also brought in clip pages.
    const bool clip = nadrasil::AssetAt(index).kind == nadrasil::AssetKind::RecitationClip;
    WriteArray(source, "asset_" + std::to_string(index), bytes,
               clip ? "NADRASIL_CLIPS_SECTION " : "");
    table << "    nadrasil::Bytes(asset_" << index << ", " << bytes.size() << "),\n";
    dependencies += " \\\n  " + file.string();
  }
  source << "\n}  // namespace\n\nnamespace nadrasil {\n\n"
         << "const AssetTable& EmbeddedAssets() {\n  static const AssetTable table{{\n"
         << table.str() << "  }};\n  return table;\n}\n\n}  // namespace nadrasil\n";
  Write(output, source.str());
  Write(depfile, dependencies + "\n");
  return 0;
}

int EmbedFile(const Path& input, const Path& output, std::string_view space,
              std::string_view name) {
  std::ostringstream source;
  source << Preamble << "#include <span>\n\nnamespace {\n\n";
  WriteArray(source, "bytes", ReadAll(input));
  source << "\n}  // namespace\n\nnamespace " << space << " {\n\n"
         << "std::span<const std::uint8_t> " << name
         << "() { return {bytes, sizeof bytes - 1}; }\n\n}  // namespace " << space << '\n';
  Write(output, source.str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  try {
    if (args.size() == 4 && args[0] == "assets") return EmbedAssets(args[1], args[2], args[3]);
    if (args.size() == 5 && args[0] == "file") return EmbedFile(args[1], args[2], args[3], args[4]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "nadrasil-embed: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: nadrasil-embed assets ASSETS_DIR OUT.cpp DEPFILE\n"
               "       nadrasil-embed file IN OUT.cpp NAMESPACE NAME\n");
  return 2;
}
