// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/asset_id.h"

#include <cstdio>

namespace nadrasil {
namespace {

constexpr int SingleAssetCount = 3;

struct KindInfo {
  AssetKind kind;
  const char* display_name;
  const char* file_stem;  // directory for per-chapter kinds
  const char* extension;
};

// In AssetTable order: the three single assets, then the per-chapter kinds, chapters 0..21 each.
constexpr std::array<KindInfo, 6> Kinds{{
    {AssetKind::MainArt, "MainArt", "main_art", ".jpg"},
    {AssetKind::WindowIcon, "WindowIcon", "window_icon", ".ico"},
    {AssetKind::SpeakerPicture, "SpeakerPicture", "speaker", ".dib"},
    {AssetKind::VerseImage, "VerseImage", "verse", ".jpg"},
    {AssetKind::CommentaryText, "CommentaryText", "commentary", ".txt"},
    {AssetKind::RecitationClip, "RecitationClip", "recitation", ".wav"},
}};

const KindInfo& InfoOf(AssetKind kind) { return Kinds[static_cast<int>(kind)]; }

}  // namespace

bool IsPerChapter(AssetKind kind) { return static_cast<int>(kind) >= SingleAssetCount; }

bool IsValidChapter(int chapter) { return chapter >= 0 && chapter < ChapterCount; }

std::optional<int> AssetIndex(AssetId id) {
  const int kind = static_cast<int>(id.kind);
  if (!IsPerChapter(id.kind)) return kind;
  if (!IsValidChapter(id.chapter)) return std::nullopt;
  return SingleAssetCount + (kind - SingleAssetCount) * ChapterCount + id.chapter;
}

AssetId AssetAt(int index) {
  if (index < SingleAssetCount) return {static_cast<AssetKind>(index), 0};
  const int offset = index - SingleAssetCount;
  return {static_cast<AssetKind>(SingleAssetCount + offset / ChapterCount), offset % ChapterCount};
}

std::string AssetFileName(AssetId id) {
  const KindInfo& info = InfoOf(id.kind);
  if (!IsPerChapter(id.kind)) return std::string(info.file_stem) + info.extension;
  char number[16];
  std::snprintf(number, sizeof number, "%02d", id.chapter);
  return std::string(info.file_stem) + "/" + number + info.extension;
}

std::string AssetDisplayName(AssetId id) {
  const KindInfo& info = InfoOf(id.kind);
  if (!IsPerChapter(id.kind)) return info.display_name;
  return std::string(info.display_name) + " " + std::to_string(id.chapter);
}

}  // namespace nadrasil
