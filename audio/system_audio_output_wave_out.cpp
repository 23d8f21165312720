// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QMetaObject>
#include <utility>

#include "audio/system_audio_output.h"
#include "audio/wave_out_audio_output.h"

namespace nadrasil {

std::unique_ptr<AudioOutput> MakeSystemAudioOutput() {
  return std::make_unique<WaveOutAudioOutput>([](std::function<void()> run) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(run), Qt::QueuedConnection);
  });
}

}  // namespace nadrasil
