// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_support/conversions.h"

namespace nadrasil {

QColor ToQColor(Rgb colour) { return QColor(colour.red, colour.green, colour.blue); }

QString ToQString(std::u16string_view text) {
  // The length is in UTF-16 code units, so no terminating null is needed.
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString NameToQString(std::string_view name) {
  // Each byte becomes one character.
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QRect PixelRect(const TwipsRect& rect) {
  // Each field converts on its own, so the right and bottom edges follow from the converted width
  // and height.
  return QRect(PixelsFromTwips(rect.left), PixelsFromTwips(rect.top), PixelsFromTwips(rect.width),
               PixelsFromTwips(rect.height));
}

}  // namespace nadrasil
