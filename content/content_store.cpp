// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/content_store.h"

#include "content/decoders.h"

namespace nadrasil {
namespace {

// Runs a decoder and puts the asset's name in front of whatever it reports.
template <typename Decode>
auto DecodeAsset(AssetId id, Decode decode) {
  // Only ContentError is caught and rewrapped; any other exception passes through unchanged. A
  // message becomes, say, "VerseImage 7 (verse/07.jpg): " followed by the decoder's own text.
  try {
    return decode();
  } catch (const ContentError& error) {
    throw ContentError(AssetDisplayName(id) + " (" + AssetFileName(id) + "): " + error.what());
  }
}

}  // namespace

// Copies the table of spans only; the bytes stay where EmbeddedAssets keeps them.
ContentStore::ContentStore() : assets_(EmbeddedAssets()) {}

ContentStore::ContentStore(const AssetTable& assets) : assets_(assets) {}

// AssetIndex is empty only for a per-chapter kind whose chapter is out of range; chapter 22 gives
// "…there is no chapter 22; chapters run from 0 to 21".
Bytes ContentStore::AssetBytes(AssetId id) const {
  const auto index = AssetIndex(id);
  if (!index)
    throw ContentError(AssetDisplayName(id) + ": there is no chapter " +
                       std::to_string(id.chapter) + "; chapters run from 0 to " +
                       std::to_string(ChapterCount - 1));
  return assets_[*index];
}

RgbImage ContentStore::MainArtImage() const {
  const AssetId id{AssetKind::MainArt};
  return DecodeAsset(id, [&] { return DecodeJpeg(AssetBytes(id)); });
}

std::array<IconImage, 2> ContentStore::WindowIconImages() const {
  const AssetId id{AssetKind::WindowIcon};
  return DecodeAsset(id, [&] {
    std::vector<IconImage> images = DecodeIco(AssetBytes(id));
    // Exactly two images, told apart by width alone: the first 32 wide, the second 16.
    if (images.size() != 2 || images[0].image.width != 32 || images[1].image.width != 16)
      throw ContentError("expected a 32x32 and then a 16x16 image");
    return std::array<IconImage, 2>{std::move(images[0]), std::move(images[1])};
  });
}

RgbImage ContentStore::SpeakerPictureImage() const {
  const AssetId id{AssetKind::SpeakerPicture};
  return DecodeAsset(id, [&] { return DecodeDib24(AssetBytes(id)); });
}

Xrgb32Image ContentStore::VerseImageOf(int chapter) const {
  const AssetId id{AssetKind::VerseImage, chapter};
  // Fetched outside DecodeAsset, so a bad-chapter error, which already names the asset, is not
  // prefixed a second time.
  const Bytes bytes = AssetBytes(id);
  return DecodeAsset(id, [&] { return DecodeJpegToXrgb32(bytes); });
}

std::u16string ContentStore::CommentaryOf(int chapter) const {
  return DecodeWindows1256(AssetBytes({AssetKind::CommentaryText, chapter}));
}

Bytes ContentStore::ClipOf(int chapter) const {
  return AssetBytes({AssetKind::RecitationClip, chapter});
}

std::vector<VerseLine> ContentStore::VersesOf(int chapter) const {
  // Checked here because Verses never sees the chapter; without it an unknown chapter would return
  // an empty list rather than throw.
  if (!IsValidChapter(chapter))
    throw ContentError("VerseTable: there is no chapter " + std::to_string(chapter) +
                       "; chapters run from 0 to " + std::to_string(ChapterCount - 1));
  // The whole table is parsed on every call, and erase_if keeps the survivors in their parsed
  // order.
  std::vector<VerseLine> lines = Verses();
  std::erase_if(lines, [chapter](const VerseLine& line) { return line.chapter != chapter; });
  return lines;
}

std::vector<VerseLine> ContentStore::Verses() const {
  const AssetId id{AssetKind::VerseTable};
  const Bytes bytes = AssetBytes(id);
  return DecodeAsset(id, [&] {
    // The parser reads the asset's bytes as characters, through a view over them rather than a
    // copy.
    return ParseVerseTable({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  });
}

}  // namespace nadrasil
