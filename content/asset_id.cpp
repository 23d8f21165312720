// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/asset_id.h"

#include <cstdio>

namespace nadrasil {
namespace {

// One row per asset kind. A per-chapter kind stands for ChapterCount assets stored under file_stem
// as a directory; any other kind is a single file.
struct KindInfo {
  AssetKind kind;
  bool perChapter;
  const char* display_name;
  const char* file_stem;  // directory for per-chapter kinds
  const char* extension;
};

// In AssetTable order: the three single assets, then the per-chapter kinds, chapters 0..21 each,
// then the verse table, so that the book's own assets keep their places.
constexpr std::array<KindInfo, 7> Kinds{{
    {AssetKind::MainArt, false, "MainArt", "main_art", ".jpg"},
    {AssetKind::WindowIcon, false, "WindowIcon", "window_icon", ".ico"},
    {AssetKind::SpeakerPicture, false, "SpeakerPicture", "speaker", ".dib"},
    {AssetKind::VerseImage, true, "VerseImage", "verse", ".jpg"},
    {AssetKind::CommentaryText, true, "CommentaryText", "commentary", ".txt"},
    {AssetKind::RecitationClip, true, "RecitationClip", "recitation", ".wav"},
    {AssetKind::VerseTable, false, "VerseTable", "verses", ".tsv"},
}};

// Indexes by the enum's value, so Kinds must list the kinds in AssetKind's order.
const KindInfo& InfoOf(AssetKind kind) { return Kinds[static_cast<int>(kind)]; }

int CountOf(const KindInfo& info) { return info.perChapter ? ChapterCount : 1; }

// Checked at compile time: 4 single kinds plus 3 per-chapter kinds of ChapterCount each must equal
// AssetCount.
constexpr bool TableAddsUp() {
  int count = 0;
  for (const KindInfo& info : Kinds) count += info.perChapter ? ChapterCount : 1;
  return count == AssetCount;
}
static_assert(TableAddsUp());

}  // namespace

bool IsPerChapter(AssetKind kind) { return InfoOf(kind).perChapter; }

std::optional<int> AssetIndex(AssetId id) {
  // A per-chapter kind with a bad chapter has no index; a single kind ignores its chapter.
  if (IsPerChapter(id.kind) && !IsValidChapter(id.chapter)) return std::nullopt;
  int index = 0;
  for (const KindInfo& info : Kinds) {
    // With 22 chapters, RecitationClip of chapter 5 is 3 + 22 + 22 + 5 = 52.
    if (info.kind == id.kind) return index + (info.perChapter ? id.chapter : 0);
    index += CountOf(info);
  }
  return std::nullopt;
}

AssetId AssetAt(int index) {
  for (const KindInfo& info : Kinds) {
    // The inverse of AssetIndex: 52 steps past 3 singles and two kinds of 22, leaving chapter 5 of
    // RecitationClip. An index beyond all kinds gives a default AssetId.
    if (index < CountOf(info)) return {info.kind, info.perChapter ? index : 0};
    index -= CountOf(info);
  }
  return {};
}

std::string AssetFileName(AssetId id) {
  const KindInfo& info = InfoOf(id.kind);
  if (!IsPerChapter(id.kind)) return std::string(info.file_stem) + info.extension;
  char number[16];
  // Two digits at least, so chapter 5 of RecitationClip is "recitation/05.wav".
  std::snprintf(number, sizeof number, "%02d", id.chapter);
  return std::string(info.file_stem) + "/" + number + info.extension;
}

std::string AssetDisplayName(AssetId id) {
  const KindInfo& info = InfoOf(id.kind);
  if (!IsPerChapter(id.kind)) return info.display_name;
  // Chapter numbers are written unpadded here, as in "RecitationClip 5".
  return std::string(info.display_name) + " " + std::to_string(id.chapter);
}

}  // namespace nadrasil
