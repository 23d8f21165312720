// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/audio/clip_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace nadrasil {

// The sink is told the samples are little-endian; copying them as they lie in memory relies on it.
static_assert(std::endian::native == std::endian::little);

// The silence length is whole sample frames of 16-bit samples, with the division truncating: for
// example 2 channels at 44100 Hz with 100 ms of silence gives 2*2*44100*100/1000 = 17640 bytes.
ClipReader::ClipReader(std::shared_ptr<const PcmClip> clip, int trailingSilenceMs,
                       std::function<void()> onFirstSamples, QObject* parent)
    : QIODevice(parent),
      clip_(std::move(clip)),
      clipBytes_(static_cast<qint64>(clip_->samples.size() * sizeof(std::int16_t))),
      silenceBytes_(static_cast<qint64>(sizeof(std::int16_t)) * clip_->channels *
                    clip_->sampleRate * trailingSilenceMs / 1000),
      onFirstSamples_(std::move(onFirstSamples)) {}

qint64 ClipReader::size() const { return clipBytes_ + silenceBytes_; }

qint64 ClipReader::readData(char* data, qint64 maxSize) {
  const qint64 offset = pos();
  // The count is what is left of clip plus silence, capped at the request; a return of 0 at or
  // past the end tells the sink the data is over.
  const qint64 count = std::clamp<qint64>(size() - offset, 0, maxSize);
  if (count == 0) return 0;
  // The read is split at the end of the clip: for example clipBytes_ 1000, offset 900 and 300
  // asked gives 100 copied bytes and 200 zeroed bytes.
  const qint64 fromClip = std::clamp<qint64>(clipBytes_ - offset, 0, count);
  if (fromClip > 0)
    std::memcpy(data, reinterpret_cast<const char*>(clip_->samples.data()) + offset,
                static_cast<std::size_t>(fromClip));
  std::memset(data + fromClip, 0, static_cast<std::size_t>(count - fromClip));
  // The callback is cleared before it is called, so later reads never run it again.
  if (onFirstSamples_) std::exchange(onFirstSamples_, nullptr)();
  return count;
}

// Writing always fails: the device only reads.
qint64 ClipReader::writeData(const char*, qint64) { return -1; }

}  // namespace nadrasil
