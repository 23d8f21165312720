// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/standins/picture_canvas.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <stdexcept>
#include <string>

namespace nadrasil::tools {
namespace {

// NADRASIL_SOURCE_DIR is pasted onto a string literal, so it is one too, and the font is read from
// the source tree at run time.
constexpr char FontFile[] = NADRASIL_SOURCE_DIR "/chapter_window/fonts/NotoNaskhArabic-Regular.ttf";

// The family name of the registered font while a session lives.
QString& ArabicFamily() {
  static QString family;
  return family;
}

}  // namespace

PaintingSession::PaintingSession() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QCoreApplication::instance())
      throw std::runtime_error(
          "pictures: a QCoreApplication exists, but lettering needs a QGuiApplication");
    // QGuiApplication keeps references to argc and argv for its whole life, so they are statics
    // that outlive application_.
    static int argc = 1;
    static char name[] = "nadrasil-standins";
    static char* argv[] = {name, nullptr};
    // This is set before the application is built, because Qt picks its platform plugin when the
    // application is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");  // the generator never needs a display
    application_ = std::make_unique<QGuiApplication>(argc, argv);
  }
  fontId_ = QFontDatabase::addApplicationFont(QString::fromUtf8(FontFile));
  const QStringList families = QFontDatabase::applicationFontFamilies(fontId_);
  // addApplicationFont returns -1 when the file cannot be read or is not a font, and a font may
  // also yield no family.
  if (fontId_ < 0 || families.isEmpty())
    throw std::runtime_error(std::string("pictures: cannot load the font ") + FontFile);
  ArabicFamily() = families.front();
}

PaintingSession::~PaintingSession() {
  QFontDatabase::removeApplicationFont(fontId_);
  ArabicFamily().clear();
}

QImage BlankCanvas(int width, int height, QColor ground) {
  QImage canvas(width, height, QImage::Format_RGB32);
  canvas.fill(ground);
  return canvas;
}

QFont ArabicFont(int pixelSize) {
  if (ArabicFamily().isEmpty())
    throw std::logic_error("pictures: lettering outside a PaintingSession");
  QFont font(ArabicFamily());
  font.setPixelSize(pixelSize);
  font.setHintingPreference(QFont::PreferNoHinting);
  // NoFontMerging stops Qt from filling any glyph the bundled font lacks from the machine's own
  // fonts.
  font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging));
  return font;
}

}  // namespace nadrasil::tools
