// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/stretched_clip.h"

#include <algorithm>
#include <utility>

#include "audio/soundtouch_library.h"
#include "content/shared_library.h"

namespace nadrasil {
namespace {

// SoundTouch works on floats with full scale 1.
constexpr float FullScale = 32768.0f;
// How much of the clip goes in at a time: 32 ms, small enough that the first stretched samples
// come out after little more than the stretcher's own look-ahead.
constexpr std::size_t FeedFrames = 256;

}  // namespace

// SoundTouch's own settings follow the tempo: its sequence and search windows are tuned for the
// speed asked for, which suits speech at these mild stretches.
StretchedClip::StretchedClip(std::shared_ptr<const PcmClip> clip, double speed)
    : clip_(std::move(clip)), soundTouch_(LoadSoundTouch()), stretcher_(soundTouch_.create()) {
  if (!stretcher_) throw LibraryError("SoundTouch made no stretcher");
  soundTouch_.setSampleRate(stretcher_, static_cast<unsigned>(clip_->sampleRate));
  soundTouch_.setChannels(stretcher_, static_cast<unsigned>(clip_->channels));
  soundTouch_.setTempo(stretcher_, static_cast<float>(speed));
}

StretchedClip::~StretchedClip() { soundTouch_.destroy(stretcher_); }

std::size_t StretchedClip::Read(std::span<std::int16_t> out) {
  const auto channels = static_cast<std::size_t>(clip_->channels);
  const std::size_t wanted = out.size() / channels;
  while (soundTouch_.numSamples(stretcher_) < wanted && !flushed_) FeedMore();

  buffer_.resize(wanted * channels);
  const std::size_t frames =
      soundTouch_.receiveSamples(stretcher_, buffer_.data(), static_cast<unsigned>(wanted));
  // Back to 16 bits the way decoded clips are: rounded, saturated.
  SamplesToInt16(std::span(buffer_).first(frames * channels), out);
  return frames * channels;
}

// Gives the stretcher the next piece of the clip or, once it has all of it, has it finish the
// end: it holds back the last part of its input until then.
void StretchedClip::FeedMore() {
  const auto channels = static_cast<std::size_t>(clip_->channels);
  const std::vector<std::int16_t>& samples = clip_->samples;
  if (taken_ >= samples.size()) {
    soundTouch_.flush(stretcher_);
    flushed_ = true;
    return;
  }
  const std::size_t count = std::min(FeedFrames * channels, samples.size() - taken_);
  buffer_.resize(count);
  std::transform(samples.begin() + static_cast<std::ptrdiff_t>(taken_),
                 samples.begin() + static_cast<std::ptrdiff_t>(taken_ + count), buffer_.begin(),
                 [](std::int16_t sample) { return static_cast<float>(sample) / FullScale; });
  soundTouch_.putSamples(stretcher_, buffer_.data(), static_cast<unsigned>(count / channels));
  taken_ += count;
}

}  // namespace nadrasil
