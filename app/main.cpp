// SPDX-License-Identifier: GPL-3.0-or-later
// Nadrasil: shows the table of contents and runs until it is closed or its exit word is clicked.
#include <exception>

#include "app/reader_application.h"
#include "app/unexpected_error.h"
#include "chapter_window/audio/qt_audio_output.h"
#include "content/content_store.h"
#include "main_window/main_window.h"

namespace nadrasil {
namespace {

int Run() {
  ReaderApplication app;
  const ContentStore store;
  QtAudioOutput output;  // needs the application; ends after the windows
  try {
    MainWindow main_window(store, output);
    main_window.show();
    return app.exec();
  } catch (const std::exception& error) {
    EndWithUnexpectedError(error.what());
  }
}

}  // namespace
}  // namespace nadrasil

int main() { return nadrasil::Run(); }
