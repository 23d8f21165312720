// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "bench/floors/bare_jpeg.h"

extern "C" {
extern const unsigned char floor_main_art[], floor_main_art_end[];
extern const unsigned char floor_verse_picture[], floor_verse_picture_end[];
extern const unsigned char floor_commentary_utf8[], floor_commentary_utf8_end[];
extern const unsigned char floor_arabic_font[], floor_arabic_font_end[];
}

namespace nadrasil::floors {

// The reader's main art, chapter 2's verse picture and commentary (as UTF-8) and its Arabic font,
// built into the floor programs the way the reader carries its own.

inline QImage PictureOf(const unsigned char* begin, const unsigned char* end) {
  BarePicture picture = BareDecodeJpeg(begin, std::size_t(end - begin));
  return QImage(picture.rgb.data(), picture.width, picture.height, picture.width * 3,
                QImage::Format_RGB888)
      .copy();
}

inline QImage MainArt() { return PictureOf(floor_main_art, floor_main_art_end); }
inline QImage VersePicture() { return PictureOf(floor_verse_picture, floor_verse_picture_end); }

inline QString Commentary() {
  return QString::fromUtf8(reinterpret_cast<const char*>(floor_commentary_utf8),
                           floor_commentary_utf8_end - floor_commentary_utf8);
}

inline QByteArray ArabicFont() {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(floor_arabic_font),
                                 floor_arabic_font_end - floor_arabic_font);
}

}  // namespace nadrasil::floors
