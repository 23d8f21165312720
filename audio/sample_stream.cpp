// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/sample_stream.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "audio/stretched_clip.h"

namespace nadrasil {
namespace {

// The clip's samples as they are.
class WholeClip : public SampleStream {
 public:
  // The clip is shared, not copied; next_ indexes the next interleaved sample to hand out.
  explicit WholeClip(std::shared_ptr<const PcmClip> clip) : clip_(std::move(clip)) {}

  int SampleRate() const override { return clip_->sampleRate; }
  int Channels() const override { return clip_->channels; }
  std::size_t Read(std::span<std::int16_t> out) override {
    // next_ never passes the sample count, so this difference cannot wrap; once at the end, every
    // Read returns 0.
    const std::size_t count = std::min(out.size(), clip_->samples.size() - next_);
    std::copy_n(clip_->samples.begin() + static_cast<std::ptrdiff_t>(next_), count, out.begin());
    next_ += count;
    return count;
  }

 private:
  std::shared_ptr<const PcmClip> clip_;
  std::size_t next_ = 0;
};

// One pass after another without end, each followed by a pause. Each pass is opened afresh.
class Repeated : public SampleStream {
 public:
  using Opener = std::function<std::unique_ptr<SampleStream>()>;

  // pass_ is opened through open_ here, which works only because open_ is declared before pass_
  // and so is built first.
  Repeated(Opener open, int pauseMs) : open_(std::move(open)), pass_(open_()) {
    // The pause counts interleaved samples: 44100 Hz stereo with a 500 ms pause gives 44100 * 2 *
    // 500 / 1000 = 44100.
    pauseSamples_ = static_cast<std::size_t>(pass_->SampleRate()) *
                    static_cast<std::size_t>(pass_->Channels()) *
                    static_cast<std::size_t>(pauseMs) / 1000;
  }

  int SampleRate() const override { return pass_->SampleRate(); }
  int Channels() const override { return pass_->Channels(); }
  // Every round of the loop hands out sound or silence, since the pause is never empty.
  std::size_t Read(std::span<std::int16_t> out) override {
    std::size_t filled = 0;
    while (filled < out.size()) {
      if (pauseLeft_ == 0) {
        filled += pass_->Read(out.subspan(filled));
        // A pass that fills the block exactly is kept; the next Read gets 0 from it and only then
        // starts the pause.
        if (filled == out.size()) break;
        // The next pass is opened before its pause, so the sound after the silence starts again
        // from the clip's beginning.
        pass_ = open_();
        pauseLeft_ = pauseSamples_;
      }
      const std::size_t count = std::min(pauseLeft_, out.size() - filled);
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(filled), count, std::int16_t{0});
      filled += count;
      pauseLeft_ -= count;
    }
    return filled;
  }

 private:
  Opener open_;
  std::unique_ptr<SampleStream> pass_;
  std::size_t pauseSamples_ = 0;
  std::size_t pauseLeft_ = 0;
};

std::unique_ptr<SampleStream> OpenPass(const std::shared_ptr<const PcmClip>& clip, double speed) {
  // Only an exact speed of 1 skips stretching.
  if (speed == 1.0) return std::make_unique<WholeClip>(clip);
  return std::make_unique<StretchedClip>(clip, speed);
}

}  // namespace

static_assert(RepeatPauseMs > 0, "a repeated stream needs its pause to make progress");

std::unique_ptr<SampleStream> OpenStream(std::shared_ptr<const PcmClip> clip, Playback how) {
  if (!how.repeat) return OpenPass(clip, how.speed);
  // The opener holds the clip and is called once when Repeated is built, then again after each
  // pass ends.
  return std::make_unique<Repeated>(
      [clip = std::move(clip), speed = how.speed] { return OpenPass(clip, speed); }, RepeatPauseMs);
}

}  // namespace nadrasil
