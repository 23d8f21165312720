// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace nadrasil {

bool InstallQtArabicTranslations(QCoreApplication& application) {
  // "qt" is the catalogue that pulls in those of every Qt module (qtbase, qtmultimedia, ...).
  auto* translator = new QTranslator(&application);
  if (!translator->load(QLocale(QLocale::Arabic), QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace nadrasil
