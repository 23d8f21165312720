// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/audio/sink_worker.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <utility>

#include "chapter_window/audio/clip_reader.h"

namespace nadrasil {
namespace {

QAudioFormat FormatOf(const PcmClip& clip) {
  QAudioFormat format;
  format.setSampleRate(clip.sampleRate);
  format.setChannelCount(clip.channels);
  format.setSampleFormat(QAudioFormat::Int16);
  return format;
}

}  // namespace

SinkWorker::SinkWorker(QObject* parent) : QObject(parent) {}

SinkWorker::~SinkWorker() { ReleaseSink(); }

void SinkWorker::Play(std::shared_ptr<const PcmClip> clip, quint64 ticket) {
  ReleaseSink();
  ticket_ = ticket;
  failureReported_ = false;

  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    Fail();
    return;
  }
  const QAudioFormat format = FormatOf(*clip);
  sink_ = std::make_unique<QAudioSink>(device, format);
  connect(sink_.get(), &QAudioSink::stateChanged, this, &SinkWorker::OnStateChanged);
  auto* reader = new ClipReader(
      std::move(clip), [this] { emit samplesHandedOver(); }, sink_.get());
  reader->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  sink_->start(reader);
  if (sink_ && sink_->error() != QAudio::NoError) Fail();
}

void SinkWorker::Stop() { ReleaseSink(); }

void SinkWorker::OnStateChanged(QAudio::State state) {
  // Running dry at the clip's end is normal and the sink is left alone then: what the server
  // still holds (over a tenth of a second) would be cut off by stopping. Only an error that
  // stops the sink, such as a server that is gone, ends the clip early.
  if (state == QAudio::StoppedState && sink_ && sink_->error() != QAudio::NoError) Fail();
}

void SinkWorker::Fail() {
  ReleaseSink();
  if (std::exchange(failureReported_, true)) return;
  emit failed(ticket_);
}

void SinkWorker::ReleaseSink() {
  if (!sink_) return;
  QAudioSink* sink = sink_.release();
  sink->disconnect(this);
  sink->stop();
  // This may run inside one of the sink's own signals.
  sink->deleteLater();
}

}  // namespace nadrasil
