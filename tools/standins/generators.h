// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/verse_align/aligner.h"

namespace nadrasil::tools {

// Each generator writes its stand-in assets below an assets/ directory, byte for byte the same
// on every run. They throw std::runtime_error when something they need is missing.
void GeneratePictures(const std::filesystem::path& assets);        // main_art.jpg, verse/*.jpg
void GenerateIconAndSpeaker(const std::filesystem::path& assets);  // window_icon.ico, speaker.dib
void GenerateCommentaries(const std::filesystem::path& assets);    // commentary/*.txt
void GenerateClips(const std::filesystem::path& assets);           // recitation/*.wav
// verses.tsv, from the recitations under assets/ (GenerateClips first).
void GenerateVerseTable(const std::filesystem::path& assets);

// A chapter's stand-in recitation before it is coded: its samples, and where each verse's
// speech begins and ends in the decoded clip (which carries the samples one encoder delay late),
// and so each half-line's, two a verse.
struct StandinRecitation {
  std::vector<std::int16_t> pcm;
  std::vector<VerseSpan> verses;
  std::vector<VerseSpan> halfLines;
};
StandinRecitation ReciteStandin(int chapter);

}  // namespace nadrasil::tools
