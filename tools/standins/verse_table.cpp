// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-ins' verse table: each recitation's spans as the aligner hears them, each row's
// text from the verses the pictures show and the recitations read.
#include <QString>
#include <stdexcept>

#include "content/asset_id.h"
#include "content/recitation_clip.h"
#include "content/verse_table.h"
#include "tools/asset_check/chapter_figures.h"
#include "tools/file_io/file_io.h"
#include "tools/standins/generators.h"
#include "tools/standins/picture_files.h"
#include "tools/standins/standin_verses.h"
#include "tools/verse_align/aligner.h"

namespace nadrasil::tools {
namespace {

// Converts through QString to give VerseLine its UTF-16 text.
std::u16string Utf16(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdU16String();
}

}  // namespace

// Reads each chapter's recitation clip back from `assets`, so the clips must be written before
// this runs.
void GenerateVerseTable(const std::filesystem::path& assets) {
  std::vector<VerseLine> lines;
  for (const ChapterFigures& figures : Figures) {
    const std::filesystem::path clip =
        assets / AssetFileName({AssetKind::RecitationClip, figures.chapter});
    Alignment alignment;
    try {
      alignment = AlignVerses(DecodeClip(ReadFileBounded(clip, LargestToolInput)).samples,
                              figures.verseRows);
    } catch (const std::exception& error) {
      throw std::runtime_error("verses: " + clip.string() + ": " + error.what());
    }
    // AlignVerses returns exactly verseRows spans, so row - 1 stays in range. Rows are 1-based to
    // match StandinVerse.
    for (int row = 1; row <= figures.verseRows; ++row) {
      const VerseSpan& span = alignment.verses[std::size_t(row - 1)];
      const Verse verse = StandinVerse(figures.chapter, row);
      // The two half-lines go in order: verse[0] first, then verse[1].
      lines.push_back({figures.chapter, row, span.firstSample, span.lastSample, Utf16(verse[0]),
                       Utf16(verse[1])});
    }
  }
  // One table covers every chapter and is written only after all clips align, so a single failure
  // leaves no table.
  const std::string table = FormatVerseTable(lines);
  WriteAssetFile(assets / AssetFileName({AssetKind::VerseTable}),
                 {reinterpret_cast<const std::uint8_t*>(table.data()), table.size()});
}

}  // namespace nadrasil::tools
