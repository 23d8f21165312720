// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/sink_worker.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace nadrasil {
namespace {

// The sink is written to rather than left to pull: pulling waits a whole period (20 ms) before
// the first read, writing starts the sound at once. Topping up every 10 ms keeps well ahead of
// the server's buffer (about 150 ms for this format).
constexpr int FeedIntervalMs = 10;
// Silence after the clip: the server keeps back the last few milliseconds of a stream until
// more samples push them through, and a stop soon after the end then cuts silence, not sound.
constexpr int TrailingSilenceMs = 200;

QAudioFormat FormatOf(const PcmClip& clip) {
  QAudioFormat format;
  format.setSampleRate(clip.sampleRate);
  format.setChannelCount(clip.channels);
  format.setSampleFormat(QAudioFormat::Int16);
  return format;
}

}  // namespace

SinkWorker::SinkWorker(QObject* parent) : QObject(parent), feeder_(new QTimer(this)) {
  feeder_->setInterval(FeedIntervalMs);
  connect(feeder_, &QTimer::timeout, this, &SinkWorker::Feed);
}

SinkWorker::~SinkWorker() { ReleaseSink(); }

void SinkWorker::Play(std::shared_ptr<const PcmClip> clip, Playback how, quint64 ticket) {
  ReleaseSink();
  ticket_ = ticket;
  failureReported_ = false;

  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    Fail();
    return;
  }
  sink_ = std::make_unique<QAudioSink>(device, FormatOf(*clip));
  connect(sink_.get(), &QAudioSink::stateChanged, this, &SinkWorker::OnStateChanged);
  // A slowed clip is stretched here, on the audio thread, as the sink takes it.
  bytes_.emplace(OpenStream(std::move(clip), how), TrailingSilenceMs);
  started_ = false;
  sinkInput_ = sink_->start();
  if (!sinkInput_ || sink_->error() != QAudio::NoError) {
    Fail();
    return;
  }
  Feed();
  if (bytes_ && !bytes_->AtEnd()) feeder_->start();
}

void SinkWorker::Stop() { ReleaseSink(); }

void SinkWorker::Feed() {
  if (!sink_ || !bytes_) return;
  const bool first = !started_;
  for (qint64 room = sink_->bytesFree(); room > 0;) {
    const auto chunk = bytes_->Peek(std::size_t(room));
    if (chunk.empty()) break;
    const qint64 taken =
        sinkInput_->write(reinterpret_cast<const char*>(chunk.data()), qint64(chunk.size()));
    if (taken > 0) {
      bytes_->Take(std::size_t(taken));
      started_ = true;
    }
    if (taken < qint64(chunk.size())) break;
    room -= taken;
  }
  if (first && started_) emit firstSamplesQueuedForLatencyProbe();
  // Once everything is written the sink is left alone: stopping it would cut off what the server
  // still holds. Only an error that stops it, such as a server that is gone, ends the clip early.
  if (bytes_->AtEnd()) feeder_->stop();
}

void SinkWorker::OnStateChanged(QAudio::State state) {
  if (state == QAudio::StoppedState && sink_ && sink_->error() != QAudio::NoError) Fail();
}

void SinkWorker::Fail() {
  ReleaseSink();
  if (std::exchange(failureReported_, true)) return;
  emit failed(ticket_);
}

void SinkWorker::ReleaseSink() {
  feeder_->stop();
  bytes_.reset();
  sinkInput_ = nullptr;
  if (!sink_) return;
  QAudioSink* sink = sink_.release();
  sink->disconnect(this);
  sink->stop();
  // This may run inside one of the sink's own signals.
  sink->deleteLater();
}

}  // namespace nadrasil
