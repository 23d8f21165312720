// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's icon as PNG files for the desktop's icon theme, from the two images built
// into the program. 16 and 32 pixels are those images as they are; a larger size repeats each
// pixel of the 32-pixel image, so that its black-and-white drawing stays as sharp as it is.
//   nadrasil-export-icons SIZE=FILE...
#include <QImage>
#include <QString>
#include <cstdio>
#include <exception>

#include "content/content_store.h"
#include "qt_support/qt_images.h"

namespace nadrasil {
namespace {

// The icon at a size, or a null image when no clean way leads there from the two images.
QImage IconAtSize(const std::array<IconImage, 2>& images, int size) {
  for (const IconImage& image : images)
    if (image.image.width == size && image.image.height == size) return ToQImage(image);
  const IconImage& largest = images[0];
  if (size % largest.image.width != 0) return {};
  // Pixel repetition: the fast transformation samples the nearest pixel, which at a whole
  // multiple repeats each one exactly.
  return ToQImage(largest).scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

int Export(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: nadrasil-export-icons SIZE=FILE...\n");
    return 2;
  }
  const ContentStore store;
  const std::array<IconImage, 2> images = store.WindowIconImages();
  for (int i = 1; i < argc; ++i) {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    const qsizetype equals = argument.indexOf(u'=');
    bool number = false;
    const int size = argument.left(equals).toInt(&number);
    if (equals < 0 || !number || size <= 0) {
      std::fprintf(stderr, "nadrasil-export-icons: not SIZE=FILE: %s\n", argv[i]);
      return 2;
    }
    const QImage icon = IconAtSize(images, size);
    if (icon.isNull()) {
      std::fprintf(stderr, "nadrasil-export-icons: no clean icon of %d pixels\n", size);
      return 1;
    }
    const QString file = argument.mid(equals + 1);
    if (!icon.save(file, "PNG")) {
      std::fprintf(stderr, "nadrasil-export-icons: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}

}  // namespace
}  // namespace nadrasil

int main(int argc, char** argv) {
  try {
    return nadrasil::Export(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "nadrasil-export-icons: %s\n", error.what());
    return 1;
  }
}
