// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/standins/picture_canvas.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <stdexcept>
#include <string>

namespace nadrasil::tools {
namespace {

constexpr char FontFile[] = NADRASIL_SOURCE_DIR "/chapter_window/fonts/NotoNaskhArabic-Regular.ttf";

void EnsureGuiApplication() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (QCoreApplication::instance())
    throw std::runtime_error("pictures: a QCoreApplication exists, but painting text needs a QGuiApplication");
  // The generator never needs a display. The application is never destroyed: as a static it
  // would be torn down after Qt's own thread-local font cache and crash at exit.
  static int argc = 1;
  static char name[] = "nadrasil-standins";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  [[maybe_unused]] static const QGuiApplication* application = new QGuiApplication(argc, argv);
}

const QString& ArabicFamily() {
  static const QString family = [] {
    EnsureGuiApplication();
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(FontFile));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty())
      throw std::runtime_error(std::string("pictures: cannot load the font ") + FontFile);
    return families.front();
  }();
  return family;
}

}  // namespace

QImage BlankCanvas(int width, int height, QColor ground) {
  EnsureGuiApplication();
  QImage canvas(width, height, QImage::Format_RGB32);
  canvas.fill(ground);
  return canvas;
}

QFont ArabicFont(int pixelSize) {
  QFont font(ArabicFamily());
  font.setPixelSize(pixelSize);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging));
  font.setKerning(true);
  return font;
}

}  // namespace nadrasil::tools
