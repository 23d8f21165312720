// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "content/recitation_clip.h"
#include "tools/asset_check/asset_check.h"
#include "tools/asset_check/chapter_figures.h"

namespace nadrasil::tools {
namespace {

// Names the rejected blocks, the first few of them.
std::string BlockList(const std::vector<int>& blocks) {
  // At most five block numbers are named. For example, failures {2, 9, 11, 40, 41, 57} give "2, 9,
  // 11, 40, 41, ...".
  constexpr std::size_t Shown = 5;
  std::string text;
  for (std::size_t i = 0; i < blocks.size() && i < Shown; ++i)
    text += (i ? ", " : "") + std::to_string(blocks[i]);
  if (blocks.size() > Shown) text += ", ...";
  return text;
}

}  // namespace

// The header is parsed first. If ParseClip throws ContentError, its message is the only violation
// and decoding is not attempted. Otherwise the blocks that fail to decode are counted and listed.
Violations CheckClipFormat(Bytes riffWave) {
  try {
    ParseClip(riffWave);
  } catch (const ContentError& error) {
    return {error.what()};
  }
  const ClipDecoding decoding = DecodeClipBlocks(riffWave);
  if (decoding.failedBlocks.empty()) return {};
  return {std::to_string(decoding.failedBlocks.size()) + " of its blocks do not decode (blocks " +
          BlockList(decoding.failedBlocks) + ")"};
}

// Parses once to compare the block count with the chapter's figure, then adds the format rules. A
// header fault returns early here, so it is reported once rather than twice. For example, chapter
// 8 needs 173 blocks, which is 173 × ClipBlockSamples samples.
Violations CheckClip(Bytes riffWave, int chapter) {
  ClipLayout layout;
  try {
    layout = ParseClip(riffWave);
  } catch (const ContentError& error) {
    return {error.what()};
  }
  Violations violations;
  const int expectedBlocks = Figures[chapter].clipBlocks;
  if (layout.blocks != expectedBlocks)
    violations.push_back("has " + std::to_string(layout.blocks) + " blocks of 64 bytes, chapter " +
                         std::to_string(chapter) + " needs " + std::to_string(expectedBlocks) +
                         " (" + std::to_string(expectedBlocks * ClipBlockSamples) + " samples)");
  const Violations format = CheckClipFormat(riffWave);
  violations.insert(violations.end(), format.begin(), format.end());
  return violations;
}

}  // namespace nadrasil::tools
