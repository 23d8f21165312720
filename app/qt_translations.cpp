// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace nadrasil {

bool InstallQtArabicTranslations(QCoreApplication& application) {
  // Only Qt Base's catalogue: the reader uses no other Qt module's texts, and "qt", which pulls in
  // every module's, would map each of their files for nothing.
  auto* translator = new QTranslator(&application);
#ifdef NADRASIL_QT_TRANSLATIONS
  const QString directory = QStringLiteral(NADRASIL_QT_TRANSLATIONS);  // built into the program
#else
  const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
  if (!translator->load(QLocale(QLocale::Arabic), QStringLiteral("qtbase"), QStringLiteral("_"),
                        directory)) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace nadrasil
