// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <span>

#include "bench/floors/bare_jpeg.h"
#include "floor_chapters.h"

namespace nadrasil::floors {

// The reader's main art and its Arabic font, built into the floor programs the way the reader
// carries its own; the chapters' pictures and commentaries (as UTF-8) are in floor_chapters.h.
std::span<const std::uint8_t> MainArtJpeg();
std::span<const std::uint8_t> ArabicFontTtf();

inline QImage PictureOf(std::span<const std::uint8_t> jpeg) {
  BarePicture picture = BareDecodeJpeg(jpeg.data(), jpeg.size());
  return QImage(picture.rgb.data(), picture.width, picture.height, picture.width * 3,
                QImage::Format_RGB888)
      .copy();
}

inline QImage MainArt() { return PictureOf(MainArtJpeg()); }
inline QImage VersePicture(int chapter) { return PictureOf(VerseJpegs[chapter]()); }

inline QString Commentary(int chapter) {
  const auto text = CommentariesUtf8[chapter]();
  return QString::fromUtf8(reinterpret_cast<const char*>(text.data()), qsizetype(text.size()));
}

inline QByteArray ArabicFont() {
  const auto font = ArabicFontTtf();
  return QByteArray::fromRawData(reinterpret_cast<const char*>(font.data()),
                                 qsizetype(font.size()));
}

}  // namespace nadrasil::floors
