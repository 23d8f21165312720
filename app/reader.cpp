// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/reader.h"

#include <QApplication>
#include <exception>

#include "app/unexpected_error.h"
#include "main_window/main_window.h"

namespace nadrasil {

int RunReader(const ContentStore& store, AudioOutput& output, AudioInput& input) {
  // Built inside the try so an exception from the window's constructor is handled like one from
  // the event loop.
  try {
    MainWindow main_window(store, output, input);
    main_window.show();
    return QApplication::exec();
  } catch (const std::exception& error) {
    // Never returns, so no value follows the catch blocks.
    EndWithUnexpectedError(error.what());
  } catch (...) {
    EndWithUnexpectedError("an exception of unknown type");
  }
}

}  // namespace nadrasil
