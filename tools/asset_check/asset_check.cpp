// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/asset_check/asset_check.h"

#include <algorithm>
#include <map>

#include "content/recitation_clip.h"
#include "tools/asset_check/chapter_figures.h"
#include "tools/file_io/file_io.h"

namespace nadrasil::tools {

// Picks the check by the asset's kind. The commentary and clip checks also get the chapter, so
// they can look up that chapter's figures. The verse table is checked here without recitations, so
// its sound rules are left out.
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
    case AssetKind::VerseTable:
      return CheckVerseTable(bytes, nullptr);
  }
  // Reached only when id.kind holds a value that none of the cases names, since every case
  // returns.
  return {"has an unknown role"};
}

// Walks the assets by index from 0 to AssetCount - 1 and collects every problem instead of
// stopping at the first. If the path is not a folder, the result is a single problem naming it.
std::vector<Problem> CheckAssetDirectory(const std::filesystem::path& directory) {
  std::error_code error;
  // The error_code overload does not throw. A set error tells a failed query apart from a path
  // that exists but is not a folder.
  if (!std::filesystem::is_directory(directory, error))
    return {{directory, error ? "is not a folder of assets: " + error.message()
                              : "is not a folder of assets"}};
  std::vector<Problem> problems;
  // Two rules hold for the commentaries as a set rather than for each one.
  int wordEndingTatweel = 0;
  // The longest line over all commentaries, in characters, not counting CR LF.
  int longestLine = 0;
  // Assets of one kind must differ; remember each file's bytes to find twins.
  std::map<std::pair<AssetKind, std::vector<std::uint8_t>>, std::filesystem::path> seen;
  // The verse table, last of the assets, is checked against the sound of the recitations.
  Recitations recitations;
  // Recitations fill in as clips pass in this order, so the verse table only sees the clips read
  // before it.
  for (int index = 0; index < AssetCount; ++index) {
    const AssetId id = AssetAt(index);
    const std::filesystem::path path = directory / AssetFileName(id);
    std::vector<std::uint8_t> bytes;
    try {
      // A file that cannot be read, or that is larger than LargestToolInput, gives one problem. It
      // is then skipped entirely: it is not checked, not counted in the commentary totals and not
      // compared for twins.
      bytes = ReadFileBounded(path, LargestToolInput);
    } catch (const FileError& error) {
      problems.push_back({path, error.reason()});
      continue;
    }
    // One asset that defeats its check must not hide the problems of the others.
    try {
      const Violations rules = id.kind == AssetKind::VerseTable
                                   ? CheckVerseTable(bytes, &recitations)
                                   : CheckAsset(id, bytes);
      for (const std::string& rule : rules) problems.push_back({path, rule});
      // Only a clip that breaks no rule is decoded into recitations. A faulty clip leaves its
      // chapter's entry empty, so the verse table skips that chapter's sound rules.
      if (id.kind == AssetKind::RecitationClip && rules.empty())
        recitations[std::size_t(id.chapter)] = DecodeClip(bytes).samples;
    } catch (const std::exception& failure) {
      problems.push_back({path, std::string("could not be checked: ") + failure.what()});
    }
    // This sits outside the try, so a commentary still counts toward the set-wide figures even
    // when its own check broke rules or threw.
    if (id.kind == AssetKind::CommentaryText) {
      wordEndingTatweel += WordEndingTatweelCount(bytes);
      longestLine = std::max(longestLine, LongestLineLength(bytes));
    }
    // The key is the kind plus the full contents, so equal bytes of different kinds are not twins.
    // The first file keeps its entry, and each later equal file names it. The bytes are moved
    // because nothing reads them after this.
    const auto [twin, inserted] = seen.emplace(std::pair{id.kind, std::move(bytes)}, path);
    if (!inserted)
      problems.push_back({path, "is the same as " + twin->second.string() +
                                    "; no two assets of one kind may be equal"});
  }
  // Set-wide findings are filed under a commentary path inside the directory.
  const std::filesystem::path commentaries = directory / "commentary";
  // For example, three texts with one word-ending tatweel each give 3 and a problem, and no such
  // tatweel at all gives 0 and a problem.
  if (wordEndingTatweel != 1)
    problems.push_back({commentaries, "have " + std::to_string(wordEndingTatweel) +
                                          " tatweel ending a word; the texts have exactly one"});
  // longestLine starts at 0, so if no commentary could be read, the report gives a longest line of
  // 0.
  if (longestLine != LongestCommentaryLine)
    problems.push_back({commentaries, "have a longest line of " + std::to_string(longestLine) +
                                          " characters; the longest line has exactly " +
                                          std::to_string(LongestCommentaryLine)});
  return problems;
}

}  // namespace nadrasil::tools
