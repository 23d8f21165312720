// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/commentary_font.h"

#include <QByteArray>
#include <QFontDatabase>
#include <cstdint>
#include <span>

namespace nadrasil {

// Noto Naskh Arabic Regular (OFL-1.1; its licence is in fonts/), built in at build time.
std::span<const std::uint8_t> EmbeddedArabicFontBytes();

namespace {

void InstallEmbeddedArabicFont() {
  const std::span<const std::uint8_t> font = EmbeddedArabicFontBytes();
  // The bytes live in the executable for the whole run, so Qt may read them where they lie.
  QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
      reinterpret_cast<const char*>(font.data()), static_cast<qsizetype>(font.size())));
  QFont::insertSubstitution(CommentaryFamily, EmbeddedArabicFamily);
}

}  // namespace

QFont CommentaryFont() {
  static const bool installed = (InstallEmbeddedArabicFont(), true);
  (void)installed;
  QFont font(CommentaryFamily);
  font.setPointSizeF(14.25);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

}  // namespace nadrasil
