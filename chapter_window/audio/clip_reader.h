// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIODevice>
#include <functional>
#include <memory>

#include "content/recitation_clip.h"

namespace nadrasil {

// Hands a decoded clip's samples, as raw 16-bit little-endian bytes, to an audio sink, followed
// by a stretch of silence: the sound server's resampler holds back the last few milliseconds of
// a stream until more samples push them out. Read-only and seekable; at its end once the last
// byte of silence has been read.
class ClipReader : public QIODevice {
  Q_OBJECT

 public:
  // `onFirstSamples` runs once, on the reading thread, when the first bytes are taken.
  ClipReader(std::shared_ptr<const PcmClip> clip, int trailingSilenceMs,
             std::function<void()> onFirstSamples = {}, QObject* parent = nullptr);

  bool isSequential() const override { return false; }
  qint64 size() const override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

 private:
  std::shared_ptr<const PcmClip> clip_;
  qint64 clipBytes_;
  qint64 silenceBytes_;
  std::function<void()> onFirstSamples_;
};

}  // namespace nadrasil
