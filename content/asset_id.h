// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace nadrasil {

inline constexpr int ChapterCount = 22;

enum class AssetKind {
  MainArt,
  WindowIcon,
  SpeakerPicture,
  VerseImage,
  CommentaryText,
  RecitationClip,
  VerseTable,  // where each verse line of the pictures is heard in the recitations
};

// Names one built-in asset; `chapter` is used by the per-chapter kinds only.
struct AssetId {
  AssetKind kind = AssetKind::MainArt;
  int chapter = 0;

  friend bool operator==(const AssetId&, const AssetId&) = default;
};

// The book's own pictures, texts and recordings, then the verse table made from them.
inline constexpr int BookAssetCount = 3 + 3 * ChapterCount;  // 69
inline constexpr int AssetCount = BookAssetCount + 1;

using Bytes = std::span<const std::uint8_t>;

// The bytes of every asset, indexed by AssetIndex.
using AssetTable = std::array<Bytes, AssetCount>;

bool IsPerChapter(AssetKind kind);
constexpr bool IsValidChapter(int chapter) { return chapter >= 0 && chapter < ChapterCount; }

// Position of an asset in an AssetTable; empty for a per-chapter id whose chapter is outside 0..21.
std::optional<int> AssetIndex(AssetId id);

// The inverse of AssetIndex.
AssetId AssetAt(int index);

// Path of the asset's file below assets/, such as "verse/07.jpg".
std::string AssetFileName(AssetId id);

// A readable name for messages, such as "VerseImage 7".
std::string AssetDisplayName(AssetId id);

}  // namespace nadrasil
