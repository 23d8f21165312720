// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace nadrasil::tools {

// Each generator writes its stand-in assets below an assets/ directory, byte for byte the same
// on every run. They throw std::runtime_error when something they need is missing.
void GeneratePictures(const std::filesystem::path& assets);        // main_art.jpg, verse/*.jpg
void GenerateIconAndSpeaker(const std::filesystem::path& assets);  // window_icon.ico, speaker.dib
void GenerateCommentaries(const std::filesystem::path& assets);    // commentary/*.txt
void GenerateClips(const std::filesystem::path& assets);           // recitation/*.wav

}  // namespace nadrasil::tools
