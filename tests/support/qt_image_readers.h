// SPDX-License-Identifier: GPL-3.0-or-later
// The stored pictures as Qt's own image readers see them: decoders that are not ours, to check
// what the windows show against.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <vector>

#include "content/asset_id.h"

namespace nadrasil::testing {

inline QImage QtReadImage(const QByteArray& file, const char* format) {
  QImage image = QImage::fromData(file, format);
  image.setColorSpace(QColorSpace());  // the pixels as stored, whatever profile came with them
  return image;
}

inline QByteArray AsByteArray(Bytes bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// A JPEG file, pixels as 8-bit red, green, blue.
inline QImage QtReadJpeg(Bytes jpeg) {
  return QtReadImage(AsByteArray(jpeg), "JPG").convertToFormat(QImage::Format_RGB888);
}

// A device-independent bitmap, put behind the 14-byte file header that makes it a BMP file:
// "BM", the file's length, two reserved words and where the pixels start.
inline QImage QtReadDib(Bytes dib) {
  const quint32 length = 14 + quint32(dib.size());
  const quint32 pixelsAt = 14 + 40;
  QByteArray file("BM");
  for (quint32 value : {length, quint32(0), pixelsAt})
    for (int i = 0; i < 4; ++i) file.append(char((value >> (8 * i)) & 0xFF));
  file.append(AsByteArray(dib));
  return QtReadImage(file, "BMP").convertToFormat(QImage::Format_RGB888);
}

// Every image of an ICO file, in file order, the mask as the alpha channel.
inline std::vector<QImage> QtReadIco(Bytes ico) {
  QByteArray file = AsByteArray(ico);
  QBuffer buffer(&file);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  std::vector<QImage> images;
  for (int i = 0; i < reader.imageCount(); ++i) {
    if (!reader.jumpToImage(i)) break;
    images.push_back(reader.read().convertToFormat(QImage::Format_ARGB32));
  }
  return images;
}

}  // namespace nadrasil::testing
