// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unexpected_error.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace nadrasil {

void EndWithUnexpectedError(std::string_view what) {
  const std::string message =
      "Nadrasil has met an unexpected error and must close.\n" + std::string(what);
  // %.*s with the length, since a string_view need not end in a null.
  std::fprintf(stderr, "nadrasil: unexpected error: %.*s\n", static_cast<int>(what.size()),
               what.data());
  std::fflush(stderr);
  // The box needs a widget application; with none, or a bare QCoreApplication, only standard error
  // tells of it.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Nadrasil"),
                    QString::fromStdString(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("UnexpectedErrorBox"));
    box.exec();
  }
  // _Exit flushes no stdio buffers, so pending output would otherwise be lost.
  std::fflush(stdout);
  std::_Exit(UnexpectedErrorStatus);
}

}  // namespace nadrasil
