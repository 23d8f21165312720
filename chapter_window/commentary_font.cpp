// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/commentary_font.h"

#include <QFile>
#include <QFontDatabase>

namespace nadrasil {
namespace {

void InstallEmbeddedArabicFont() {
  QFile file(QStringLiteral(":/nadrasil/fonts/NotoNaskhArabic-Regular.ttf"));
  if (file.open(QIODevice::ReadOnly)) QFontDatabase::addApplicationFontFromData(file.readAll());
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
