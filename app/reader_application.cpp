// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/reader_application.h"

#include <exception>

#include "app/qt_translations.h"
#include "app/unexpected_error.h"

namespace nadrasil {
namespace {

// Not const: argv needs a char*, which a string literal cannot give.
char program_name[] = "nadrasil";

}  // namespace

int ReaderApplication::argc_ = 1;
char* ReaderApplication::argv_[2] = {program_name, nullptr};

ReaderApplication::ReaderApplication() : QApplication(argc_, argv_) {
  setApplicationName(QStringLiteral("Nadrasil"));
  setDesktopFileName(QStringLiteral(NADRASIL_APP_ID));
  setLayoutDirection(Qt::LeftToRight);
  // Its result is not checked: without the catalogue Qt's texts just stay English.
  InstallQtArabicTranslations(*this);
}

// Every event passes through here, so an exception from any handler ends the program rather than
// unwinding through Qt.
bool ReaderApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    EndWithUnexpectedError(error.what());
  } catch (...) {
    EndWithUnexpectedError("an exception of unknown type");
  }
}

}  // namespace nadrasil
