// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_support/qt_images.h"

#include <QPixmap>
#include <utility>
#include <vector>

namespace nadrasil {

namespace {

// The QImage takes the pixels over rather than copying them: a picture then exists once, not
// twice, while it is turned into a pixmap.
template <typename Pixels>
QImage TakingOver(Pixels pixels, int width, int height, int bytes_per_line, QImage::Format format) {
  // The pixels move into a heap object whose address the QImage keeps as its cleanup argument;
  // when the last QImage sharing the buffer is gone, Qt calls the lambda, which deletes that
  // object and with it the pixels.
  auto* owned = new Pixels(std::move(pixels));
  return QImage(
      reinterpret_cast<uchar*>(owned->data()), width, height, bytes_per_line, format,
      [](void* taken) { delete static_cast<Pixels*>(taken); }, owned);
}

}  // namespace

// Rows are packed at three bytes a pixel, so a picture 4 pixels wide has lines of 12 bytes.
QImage ToQImage(RgbImage image) {
  return TakingOver(std::move(image.pixels), image.width, image.height, image.width * 3,
                    QImage::Format_RGB888);
}

// Four bytes a pixel: a 4-pixel row is 16 bytes, and Format_RGB32 ignores each pixel's top byte.
QImage ToQImage(Xrgb32Image image) {
  return TakingOver(std::move(image.pixels), image.width, image.height, image.width * 4,
                    QImage::Format_RGB32);
}

QImage ToQImage(const IconImage& icon) {
  QImage result(icon.image.width, icon.image.height, QImage::Format_ARGB32);
  for (int y = 0; y < icon.image.height; ++y)
    for (int x = 0; x < icon.image.width; ++x) {
      const Rgb pixel = icon.image.PixelAt(x, y);
      // The mask gives only fully clear or fully opaque pixels, never partial alpha.
      const int alpha = icon.IsTransparent(x, y) ? 0 : 255;
      result.setPixel(x, y, qRgba(pixel.red, pixel.green, pixel.blue, alpha));
    }
  return result;
}

QPixmap ScaledForScreen(QImage image, qreal device_pixel_ratio) {
  if (device_pixel_ratio == 1.0) return QPixmap::fromImage(std::move(image));
  // A 100×50 image at ratio 1.5 becomes 150×75 pixels; the ratio set below makes the pixmap take
  // 100×50 in the layout again.
  QPixmap scaled = QPixmap::fromImage(image.scaled(
      image.size() * device_pixel_ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  scaled.setDevicePixelRatio(device_pixel_ratio);
  return scaled;
}

QIcon ToQIcon(const std::array<IconImage, 2>& images) {
  QIcon icon;
  // Each of the two images is added as its own pixmap of the icon.
  for (const IconImage& image : images) icon.addPixmap(QPixmap::fromImage(ToQImage(image)));
  return icon;
}

}  // namespace nadrasil
