// SPDX-License-Identifier: GPL-3.0-or-later
// nadrasil-assets: checks the asset files the reader is built from, converts recitations and
// finds their verses, and follows a learner's recitation against the reciter's.
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "tools/nadrasil_assets/commands.h"

namespace {

using namespace nadrasil::tools;

// One subcommand: the name matched against argv[1], the text shown in the usage list, and its
// handler.
struct Command {
  std::string_view name;
  std::string_view usage;
  int (*run)(std::span<const std::string_view>);
};

// The usage list follows this order; lookup takes the first entry whose name equals the command
// exactly.
constexpr Command Commands[] = {
    {"check", "check ASSETS_DIR        check every asset against its format rules", RunCheck},
    {"encode", "encode IN.wav OUT.wav   8000 Hz mono 16-bit PCM to a recitation clip", RunEncode},
    {"decode", "decode CLIP.wav OUT.wav a recitation clip to 16-bit PCM", RunDecode},
    {"unwrap", "unwrap OBJECT CLIP.wav  the clip inside an embedded sound object", RunUnwrap},
    {"wrap", "wrap CLIP.wav OBJECT    a clip as an embedded sound object", RunWrap},
    {"align",
     "align CLIP.wav ROWS [--write TABLE.tsv CHAPTER]\n"
     "                          find the spans of a recitation's ROWS verses from its sound;\n"
     "                          with --write, put them into the verse table as CHAPTER's",
     RunAlign},
    {"follow",
     "follow CHAPTER RECORDING.wav [--from VERSE]\n"
     "                          follow a learner reciting CHAPTER from memory (8000 Hz mono\n"
     "                          16-bit) as if live, from its first verse or VERSE (from 1):\n"
     "                          one line per event, then each verse's outcome",
     RunFollow},
};

// Lists every command's usage on stderr and returns 2; continuation lines of a long usage are
// indented inside its string.
int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const Command& command : Commands)
    std::fprintf(stderr, "  nadrasil-assets %.*s\n", int(command.usage.size()),
                 command.usage.data());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  // The arguments after the command name, as views into argv that stay valid for the whole run.
  const std::vector<std::string_view> args(argv + 2, argv + argc);
  for (const Command& command : Commands) {
    if (command.name != argv[1]) continue;
    try {
      // An exception that escapes a command is printed with the command's name and gives exit
      // status 1.
      return command.run(args);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "nadrasil-assets %s: %s\n", argv[1], error.what());
      return 1;
    }
  }
  // An unknown command name prints usage and exits with 2.
  return Usage();
}
