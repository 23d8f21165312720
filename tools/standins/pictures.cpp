// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/asset_id.h"
#include "tools/standins/generators.h"
#include "tools/standins/jpeg_writer.h"
#include "tools/standins/picture_canvas.h"
#include "tools/standins/picture_files.h"
#include "tools/standins/picture_painting.h"

namespace nadrasil::tools {

// Writes the main art, then one verse image per chapter from 0 to ChapterCount - 1, each
// JPEG-encoded under its asset name in `assets`.
void GeneratePictures(const std::filesystem::path& assets) {
  // Lives until the function returns, spanning every painting call below.
  const PaintingSession session;
  WriteAssetFile(assets / AssetFileName({AssetKind::MainArt}), EncodeStandinJpeg(PaintMainArt()));
  for (int chapter = 0; chapter < ChapterCount; ++chapter)
    WriteAssetFile(assets / AssetFileName({AssetKind::VerseImage, chapter}),
                   EncodeStandinJpeg(PaintVerseImage(chapter)));
}

}  // namespace nadrasil::tools
