// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

namespace nadrasil {

// The program's QApplication. It takes no command line: whatever the program was started with,
// Qt sees the program name alone, so no argument (Qt's own, such as -reverse, included) changes
// anything. An exception that escapes an event handler ends the program through
// EndWithUnexpectedError.
class ReaderApplication : public QApplication {
  Q_OBJECT

 public:
  ReaderApplication();

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  // QApplication keeps references to these for its whole life.
  static int argc_;
  static char* argv_[2];
};

}  // namespace nadrasil
