// SPDX-License-Identifier: GPL-3.0-or-later
// Nadrasil: shows the table of contents and runs until it is closed or its exit word is clicked.
#include <exception>
#include <memory>

#include "app/reader_application.h"
#include "app/unexpected_error.h"
#include "chapter_window/audio_output.h"
#include "content/content_store.h"
#include "main_window/main_window.h"

namespace nadrasil {
namespace {

// Stands in for the sound output until the real one is wired in here.
class SilentAudioOutput : public AudioOutput {
 public:
  void Play(std::shared_ptr<const PcmClip>, FailureHandler) override {}
  void Stop() override {}
};

int Run() {
  ReaderApplication app;
  const ContentStore store;
  SilentAudioOutput output;  // the sound output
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
