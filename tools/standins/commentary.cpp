// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in commentary texts: the fitted prose of every chapter, stored in Windows-1256 with
// CR LF line ends, and checked against the same rules as the real texts before it is written.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/decoders.h"
#include "tools/asset_check/asset_check.h"
#include "tools/asset_check/chapter_figures.h"
#include "tools/standins/commentary_fitting.h"
#include "tools/standins/generators.h"
#include "tools/standins/picture_files.h"

namespace nadrasil::tools {
namespace {

using Text = std::vector<std::uint8_t>;

// The inverse of the decoder's mapping, so that both directions come from one table.
std::map<char16_t, std::uint8_t> Windows1256Encoding() {
  std::map<char16_t, std::uint8_t> encoding;
  for (int value = 0xFF; value >= 0; --value) {
    const std::uint8_t byte = static_cast<std::uint8_t>(value);
    encoding[DecodeWindows1256(Bytes(&byte, 1)).front()] = byte;
  }
  return encoding;
}

Text Encode(const std::vector<std::u16string>& lines, int chapter) {
  static const std::map<char16_t, std::uint8_t> encoding = Windows1256Encoding();
  Text text;
  for (const std::u16string& line : lines) {
    for (const char16_t c : line) {
      const auto found = encoding.find(c);
      if (found == encoding.end())
        throw std::runtime_error("commentary " + std::to_string(chapter) +
                                 ": a character has no Windows-1256 byte");
      text.push_back(found->second);
    }
    text.push_back('\r');
    text.push_back('\n');
  }
  return text;
}

// The rules that hold for the set of texts rather than for each one.
void CheckSet(const std::array<Text, ChapterCount>& texts) {
  int wordEndingTatweel = 0;
  int longestLine = 0;
  for (const Text& text : texts) {
    wordEndingTatweel += WordEndingTatweelCount(text);
    longestLine = std::max(longestLine, LongestLineLength(text));
  }
  if (wordEndingTatweel != 1)
    throw std::runtime_error("commentary: " + std::to_string(wordEndingTatweel) +
                             " tatweel end a word; exactly one must");
  if (longestLine != LongestCommentaryLine)
    throw std::runtime_error("commentary: the longest line has " + std::to_string(longestLine) +
                             " characters, not " + std::to_string(LongestCommentaryLine));
  if (std::set(texts.begin(), texts.end()).size() != texts.size())
    throw std::runtime_error("commentary: two chapters have the same text");
}

}  // namespace

void GenerateCommentaries(const std::filesystem::path& assets) {
  std::array<Text, ChapterCount> texts;
  for (int chapter = 0; chapter < ChapterCount; ++chapter) {
    texts[chapter] = Encode(FitCommentary(chapter), chapter);
    const Violations violations = CheckCommentary(texts[chapter], chapter);
    if (!violations.empty())
      throw std::runtime_error("commentary " + std::to_string(chapter) + " " + violations.front());
  }
  CheckSet(texts);
  for (int chapter = 0; chapter < ChapterCount; ++chapter) {
    WriteAssetFile(assets / AssetFileName({AssetKind::CommentaryText, chapter}), texts[chapter]);
  }
}

}  // namespace nadrasil::tools
