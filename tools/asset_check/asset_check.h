// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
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

// A verse line lasts at least this long; anything shorter is a slip of the hand, not a verse.
inline constexpr std::uint32_t ShortestVerseSamples = 2 * 8000;
// Each boundary between two verse lines lies in a pause at least this many 10 ms frames either
// side of the middle of the gap between them.
inline constexpr int BoundaryPauseFrames = 3;

// Every chapter's decoded recitation, by chapter; an empty one leaves its sound rules out.
using Recitations = std::array<std::vector<std::int16_t>, ChapterCount>;

// The verse table: that it reads, that each chapter has a line for each row of its picture, and
// that the spans lie in order inside the recitation, each long enough for a verse. Given the
// recitations, also that each boundary between two lines lies in a pause of the recording.
// Each rule broken names the chapter and row.
Violations CheckVerseTable(Bytes table, const Recitations* recitations);

// Checks one asset by its role (the verse table without the recitations).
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
