// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "content/asset_id.h"

namespace nadrasil::tools {

// Each check returns the rules the bytes break, as short sentences ("is progressive, not baseline
// sequential"); an empty list means the asset is fit to be built in.
using Violations = std::vector<std::string>;

Violations CheckJpeg(Bytes jpeg, int width, int height);
Violations CheckWindowIcon(Bytes ico);
Violations CheckSpeakerPicture(Bytes dib);
Violations CheckCommentary(Bytes text, int chapter);

// How many tatweel in a commentary end a word instead of stretching one. Across the set of
// texts exactly one does, which is why the per-text check leaves it out.
int WordEndingTatweelCount(Bytes text);

// Characters in a commentary's longest line, CR LF not counted; across the set it is 85.
int LongestLineLength(Bytes text);

// Every rule of a recitation clip but its chapter's length: the header layout, and that every
// block decodes.
Violations CheckClipFormat(Bytes riffWave);
Violations CheckClip(Bytes riffWave, int chapter);

// Checks one asset by its role.
Violations CheckAsset(AssetId id, Bytes bytes);

struct Problem {
  std::filesystem::path file;
  std::string rule;
};

// Checks every asset file below an assets/ directory, missing files included.
std::vector<Problem> CheckAssetDirectory(const std::filesystem::path& directory);

// Checks the directory and prints each problem on stderr; returns the exit status (0 or 1).
int ReportAssetProblems(const std::filesystem::path& directory);

}  // namespace nadrasil::tools
