// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nadrasil::tools {

// A recitation's loudness, 10 ms at a time: what tells its pauses from its speech, for the
// aligner that finds the verses and for the check that a verse table's boundaries lie in pauses.
class Loudness {
 public:
  static constexpr int FrameSamples = 80;  // 10 ms at 8000 Hz

  explicit Loudness(std::span<const std::int16_t> samples);

  int FrameCount() const { return int(frameDb_.size()); }
  double FrameDb(int frame) const { return frameDb_[std::size_t(frame)]; }
  static int FrameOf(std::size_t sample) { return int(sample / FrameSamples); }

  // The background between phrases (its quiet frames) and the voice (its loud frames), in dB of
  // a 16-bit sample's square.
  double FloorDb() const { return floorDb_; }
  double SpeechDb() const { return speechDb_; }

  // A frame is quiet when nearer the background than the voice: below this level.
  double QuietBelowDb() const { return quietBelowDb_; }
  bool IsQuiet(int frame) const { return frameDb_[std::size_t(frame)] < quietBelowDb_; }

  // A frame is background when nothing in it stands clear of the background's own wobble: what
  // a quiet frame may still hold, a soft consonant or a breath, lies above this level.
  double BackgroundBelowDb() const { return backgroundBelowDb_; }
  bool IsBackground(int frame) const { return frameDb_[std::size_t(frame)] < backgroundBelowDb_; }

  // Whether every frame from `first` to `last` (inclusive, clamped to the recording) is quiet.
  bool AllQuiet(int first, int last) const;

 private:
  std::vector<double> frameDb_;
  double floorDb_ = 0;
  double speechDb_ = 0;
  double quietBelowDb_ = 0;
  double backgroundBelowDb_ = 0;
};

}  // namespace nadrasil::tools
