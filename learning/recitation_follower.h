// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "learning/background_noise.h"
#include "learning/recitation_reference.h"
#include "learning/sound_features.h"
#include "learning/voice_activity.h"

namespace nadrasil {

struct FollowEvent {
  enum class Kind { Start, End, Stall, Skip, Repeat, Foreign, Prompt };
  Kind kind;
  double seconds;  // into what was heard, when the follower could tell
  int verse;       // 0 = the chapter's first
  // A slip (skip, repeat, foreign) heard through so much noise that it is only likely: a place to
  // mark, not to interrupt the learner for.
  bool soft = false;
};

std::string_view EventName(FollowEvent::Kind kind);

// Follows a learner reciting a chapter from memory against the reciter's recording of it, as the
// sound arrives. An on-line DTW over every verse of the chapter at once: each learner frame moves
// a path 0 to 3 reciter frames on, or lets it jump to a half-line's start at a price; a path's
// cost is a leaky average of its frame distances, so the old past fades. The cheapest path says
// where the learner is; the verse after the current one is the one expected, the others compete
// with it (a skip) or stand for the background against which a verse from elsewhere is told.
// The running cost remembers too little to tell alike verses apart: a verse out of order, or a
// half-line again, is believed only when the whole utterance since the last pause fits it clearly
// better than what was expected.
class RecitationFollower {
 public:
  // `firstVerse` is the verse the learner is expected to begin with (0 = the chapter's first).
  explicit RecitationFollower(const RecitationReference& reference, int firstVerse = 0);

  // Hears the next samples (8000 Hz mono) and appends what it noticed.
  void Listen(std::span<const std::int16_t> samples, std::vector<FollowEvent>& events);

  struct Position {
    int verse;
    std::uint32_t sample;  // in the reciter's recording
  };
  // Where in the reciter's recording the learner is, once the learner has begun.
  std::optional<Position> Where() const;
  // The learner's warp, once chosen (1 until then).
  double Warp() const { return mel_.Warp(); }
  // Learner frames heard so far.
  long Frames() const { return frame_; }
  // Whether the learner's voice stands so little above the background, as measured so far, that
  // the slips told are soft.
  bool Noisy() const;

  // Seconds of voiced speech the warp is chosen on.
  static constexpr int CalibrationFrames = 150;
  // A stall is told this long after the voice, or its fading end, was last heard: 3.2 s, the
  // quietest of that end being lost in the background already.
  static constexpr int StallFrames = 32 * FramesPerSecond / 10;

 private:
  void Hear(const PowerSpectrum& spectrum, std::vector<FollowEvent>& events);
  void Calibrate(std::vector<FollowEvent>& events);
  // Hears the reciter anew through the learner's background, when it has changed.
  void MatchBackground();
  PowerSpectrum Floored(const PowerSpectrum& spectrum) const;
  std::span<const Cepstrum> VerseFrames(int verse) const;
  void Voiced(const Cepstrum& frame, std::vector<FollowEvent>& events);
  void Step(const Cepstrum& frame);
  void Decide(std::vector<FollowEvent>& events);
  void UtteranceEnded(std::vector<FollowEvent>& events);
  void Silence(std::vector<FollowEvent>& events);
  // Whether the utterance so far is from elsewhere; `remember` its fit as one of the learner's.
  bool ForeignUtterance(bool remember);
  void Foreign(std::vector<FollowEvent>& events);
  // The utterance so far against the reciter's frames [from, to) of `verse`, from `from` on: an
  // utterance follows a pause, and after a pause the learner begins a half-line.
  float UtteranceCost(int verse, std::size_t from, std::size_t to) const;
  float HalfLinesCost(int verse) const;
  // How much better a verse out of order, or a half-line again, must fit than what was expected.
  float OutOfOrderRatioNow() const;
  bool UtteranceFitsVerse(int verse) const;
  bool UtteranceFitsRepeat(std::size_t position) const;
  void Emit(std::vector<FollowEvent>& events, FollowEvent::Kind kind, int verse);
  int VerseOf(std::size_t state) const;
  std::size_t HalfStart(int verse, int half) const;

  const RecitationReference& reference_;
  std::vector<Cepstrum> frames_;      // the reciter's frames, verse after verse, in the
                                      // learner's background
  std::vector<int> verseOf_;          // each frame's verse
  std::vector<std::size_t> first_;    // each verse's first frame, and one past the last
  std::vector<std::size_t> entries_;  // frames a path may jump to: the half-lines' starts
  std::vector<float> cost_, next_, saved_;

  SpectrumFramer framer_;
  VoiceActivity activity_;
  BackgroundNoise background_;
  ReferenceInNoise referenceInNoise_;
  // The background to voice ratio the reciter's frames were made for, and the voice's power.
  double matchedNoise_ = 0, matchedVoice_ = 0;
  float floorPerBin_ = 0;  // added to the learner's spectra, as to the reciter's
  MelCepstra mel_;
  RunningNormaliser normaliser_;
  bool calibrated_ = false;
  std::vector<PowerSpectrum> pending_;  // voiced frames heard before the warp was chosen
  long frame_ = 0;
  bool wasVoiced_ = false;

  // What the cheapest path says, and how long it has said it.
  std::size_t best_ = 0;
  int candidate_ = -1, candidateRun_ = 0;
  float typical_ = 0;  // a running average of the frame distance on the cheapest path

  // Where the learner is in the chapter, as the follower has told it.
  struct State {
    int current = -1;  // the verse being recited, or last recited
    bool ended = false;
    int expected = 0;          // the verse that should come next
    std::size_t furthest = 0;  // the furthest frame reached in the current verse
    std::size_t here = 0;      // the cheapest path in the current verse
    bool started = false;      // the learner has said something the follower recognised
  };
  State state_, savedState_;  // now, and when the utterance began
  int backRun_ = 0;

  std::vector<Cepstrum> utterance_;  // the frames since the last pause
  bool utteranceRecognised_ = false;
  std::vector<float> ratios_;  // how clearly each recognised utterance matched
  bool foreignTold_ = false;   // since the learner was last heard in the chapter
  std::vector<float> bests_;   // how well each fitted its best half-line
};

}  // namespace nadrasil
