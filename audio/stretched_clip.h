// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio/sample_stream.h"
#include "content/recitation_clip.h"

namespace nadrasil {

struct SoundTouchLibrary;

// A clip played at another speed with its pitch kept: the same voice, slower or faster. The
// stretch is worked out as the result is read, a little ahead of the reader, so the first samples
// are ready long before the whole clip could have been processed. Not thread-safe: create it
// anywhere, then read it from one thread.
class StretchedClip : public SampleStream {
 public:
  // `speed` below 1 slows the clip down: at 0.75 it lasts 4/3 as long. Throws LibraryError if
  // the time-stretching library cannot be loaded.
  StretchedClip(std::shared_ptr<const PcmClip> clip, double speed);
  ~StretchedClip() override;
  StretchedClip(const StretchedClip&) = delete;
  StretchedClip& operator=(const StretchedClip&) = delete;

  int SampleRate() const override { return clip_->sampleRate; }
  int Channels() const override { return clip_->channels; }

  // Copies the next samples of the stretched clip into `out` and returns how many it copied: as
  // many as asked until the end, fewer at the end, none after it.
  std::size_t Read(std::span<std::int16_t> out) override;

  // How many of the clip's samples the stretcher has been given so far.
  std::size_t SamplesTaken() const { return taken_; }

 private:
  void FeedMore();

  std::shared_ptr<const PcmClip> clip_;
  const SoundTouchLibrary& soundTouch_;
  void* stretcher_;
  std::size_t taken_ = 0;
  bool flushed_ = false;
  std::vector<float> buffer_;
};

}  // namespace nadrasil
