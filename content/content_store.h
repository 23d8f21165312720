// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>

#include "content/asset_id.h"
#include "content/content_error.h"
#include "content/images.h"
#include "content/verse_table.h"

namespace nadrasil {

// The read-only store of every picture, text and sound built into the program. Cheap to construct
// and safe to read from any thread: the bytes live in the executable and never change.
// Operations given a chapter outside 0..21 or an asset that fails to decode throw ContentError
// naming the asset.
class ContentStore {
 public:
  // The assets built into the executable.
  ContentStore();
  // Other bytes in the same roles, for tests.
  explicit ContentStore(const AssetTable& assets);

  Bytes AssetBytes(AssetId id) const;

  RgbImage MainArtImage() const;
  std::array<IconImage, 2> WindowIconImages() const;  // 32x32 first, then 16x16
  RgbImage SpeakerPictureImage() const;
  Xrgb32Image VerseImageOf(int chapter) const;
  std::u16string CommentaryOf(int chapter) const;  // CR LF pairs kept
  Bytes ClipOf(int chapter) const;                 // the RIFF WAVE file
  // The chapter's verse lines in row order, each with the span of ClipOf(chapter) reciting it.
  std::vector<VerseLine> VersesOf(int chapter) const;
  // Every chapter's verse lines, in chapter and row order.
  std::vector<VerseLine> Verses() const;

 private:
  AssetTable assets_;
};

// The table of assets linked into the executable.
const AssetTable& EmbeddedAssets();

}  // namespace nadrasil
