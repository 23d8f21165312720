// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/qt_audio_output.h"

#include <QDeadlineTimer>
#include <utility>

#include "audio/sink_worker.h"

namespace nadrasil {

namespace {

// Long enough for the sink to close its stream, short enough not to be felt when the program
// ends with a sound server that does not answer.
constexpr int ShutdownWaitMs = 1000;

}  // namespace

QtAudioOutput::QtAudioOutput() : thread_(new QThread), worker_(new SinkWorker) {
  thread_->setObjectName("nadrasil-audio");
  worker_->moveToThread(thread_);
  connect(worker_, &SinkWorker::failed, this, &QtAudioOutput::OnFailed);
  connect(worker_, &SinkWorker::firstSamplesQueuedForLatencyProbe, this,
          &QtAudioOutput::firstSamplesQueuedForLatencyProbe, Qt::DirectConnection);
  thread_->start();
}

QtAudioOutput::~QtAudioOutput() {
  // A thread that ends deletes the objects waiting for deferred deletion on it.
  worker_->deleteLater();
  thread_->quit();
  // Qt's sink waits without limit for the server while it opens a stream. Rather than hang the
  // program's end on a server that stopped answering, leave that thread to the process's exit.
  if (thread_->wait(QDeadlineTimer(ShutdownWaitMs))) delete thread_;
}

void QtAudioOutput::Play(std::shared_ptr<const PcmClip> clip, Playback how,
                         FailureHandler onFailure) {
  const quint64 ticket = ++ticket_;
  onFailure_ = std::move(onFailure);
  QMetaObject::invokeMethod(
      worker_,
      [worker = worker_, clip = std::move(clip), how, ticket] { worker->Play(clip, how, ticket); },
      Qt::QueuedConnection);
}

void QtAudioOutput::Stop() {
  ++ticket_;
  onFailure_ = nullptr;
  QMetaObject::invokeMethod(
      worker_, [worker = worker_] { worker->Stop(); }, Qt::QueuedConnection);
}

void QtAudioOutput::OnFailed(quint64 ticket) {
  if (ticket != ticket_ || !onFailure_) return;
  std::exchange(onFailure_, nullptr)();
}

}  // namespace nadrasil
