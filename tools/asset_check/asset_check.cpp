// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/asset_check/asset_check.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "tools/asset_check/chapter_figures.h"

namespace nadrasil::tools {
namespace {

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

Violations CheckAsset(AssetId id, Bytes bytes) {
  switch (id.kind) {
    case AssetKind::MainArt:
      return CheckJpeg(bytes, MainArtWidth, MainArtHeight);
    case AssetKind::WindowIcon:
      return CheckWindowIcon(bytes);
    case AssetKind::SpeakerPicture:
      return CheckSpeakerPicture(bytes);
    case AssetKind::VerseImage:
      return CheckJpeg(bytes, VerseImageWidth, VerseImageHeight);
    case AssetKind::CommentaryText:
      return CheckCommentary(bytes, id.chapter);
    case AssetKind::RecitationClip:
      return CheckClip(bytes, id.chapter);
  }
  return {"has an unknown role"};
}

std::vector<Problem> CheckAssetDirectory(const std::filesystem::path& directory) {
  std::vector<Problem> problems;
  // Two rules hold for the commentaries as a set rather than for each one.
  int wordEndingTatweel = 0;
  int longestLine = 0;
  // Assets of one kind must differ; remember each file's bytes to find twins.
  std::map<std::pair<AssetKind, std::vector<std::uint8_t>>, std::filesystem::path> seen;
  for (int index = 0; index < AssetCount; ++index) {
    const AssetId id = AssetAt(index);
    const std::filesystem::path path = directory / AssetFileName(id);
    bool readable = false;
    std::vector<std::uint8_t> bytes = ReadFile(path, readable);
    if (!readable) {
      problems.push_back({path, "is missing or unreadable"});
      continue;
    }
    for (std::string& rule : CheckAsset(id, bytes)) problems.push_back({path, std::move(rule)});
    if (id.kind == AssetKind::CommentaryText) {
      wordEndingTatweel += WordEndingTatweelCount(bytes);
      longestLine = std::max(longestLine, LongestLineLength(bytes));
    }
    const auto [twin, inserted] = seen.emplace(std::pair{id.kind, std::move(bytes)}, path);
    if (!inserted)
      problems.push_back({path, "is the same as " + twin->second.string() +
                                    "; no two assets of one kind may be equal"});
  }
  const std::filesystem::path commentaries = directory / "commentary";
  if (wordEndingTatweel != 1)
    problems.push_back({commentaries, "have " + std::to_string(wordEndingTatweel) +
                                          " tatweel ending a word; the texts have exactly one"});
  if (longestLine != LongestCommentaryLine)
    problems.push_back({commentaries, "have a longest line of " + std::to_string(longestLine) +
                                          " characters; the longest line has exactly " +
                                          std::to_string(LongestCommentaryLine)});
  return problems;
}

}  // namespace nadrasil::tools
