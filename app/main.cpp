// SPDX-License-Identifier: GPL-3.0-or-later
// Nadrasil: shows the table of contents and runs until it is closed or its exit word is clicked.
// The program takes no command line.
#include "app/reader.h"
#include "app/reader_application.h"
#include "audio/qt_audio_output.h"
#include "content/content_store.h"

int main() {
  nadrasil::ReaderApplication application;
  const nadrasil::ContentStore store;
  nadrasil::QtAudioOutput output;  // needs the application; outlives the windows
  return nadrasil::RunReader(store, output);
}
