// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning/recitation_follower.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "learning/speaker_warp.h"

namespace nadrasil {
namespace {

constexpr float Far = std::numeric_limits<float>::infinity();
// A path's cost keeps 1 - Leak of its past a frame: about 0.4 s of memory.
constexpr float Leak = 1.0f / 40;
// A jump to a half-line's start costs this share of the typical frame distance; to the start of
// the verse expected next, less.
constexpr float JumpShare = 1.0f, ExpectedJumpShare = 0.3f;
// Another verse takes over when its cheapest path beats the current verse's by this share of the
// typical frame distance, for ConfirmFrames frames in a row.
constexpr float SwitchMargin = 0.1f;
// The cheapest path must stay in one verse this long before the follower believes it.
constexpr int ConfirmFrames = 30;
// A pause this long ends an utterance (a half-line, or part of one).
constexpr int UtteranceEndFrames = 25;
// A verse is whole once its path has come this far through it.
constexpr double EndShare = 0.85;
// Going back BackShare of a verse to one of its half-lines' starts is a repeat, once the learner
// had come SaidThrough of the way through that half-line.
constexpr double BackShare = 0.2, SaidThrough = 0.8;
// An utterance this long, matched no better by its best half-line than by the others, is from
// elsewhere; shorter ones say too little.
constexpr std::size_t ForeignFrames = 80;
// A long utterance is looked at this often for a verse from elsewhere in it, each time only what
// was said since the last look: about a half-line.
constexpr std::size_t ForeignCheckFrames = 250, ForeignWindowFrames = 250;
// An utterance is foreign when its best half-line matches it not much better than the others'
// median: its ratio to that median is above the learner's own usual ratio (which depends on the
// voice, the room and the noise) by the margin, within bounds. The usual is known only after a
// few utterances; until then only a fit hardly better than the median's is foreign.
constexpr std::size_t ForeignAfter = 2;
constexpr float FirstForeignRatio = 0.92f, ForeignMargin = 0.12f;
constexpr float LeastForeignRatio = 0.70f, MostForeignRatio = 0.95f;
constexpr float TypicalRate = 0.02f;
// How much worse than the learner's usual best fit an utterance from elsewhere fits.
constexpr float UnusualFit = 1.15f;
// A verse out of order, or a half-line again, is believed only when the utterance so far, taken
// whole, matches it better than what was expected by this ratio: the running cost remembers too
// little to tell alike verses apart, the whole utterance does.
constexpr float OutOfOrderRatio = 0.85f;
// In heavy noise every half-line fits alike, and a slip is told only as likely: a mark, not a
// prompt. Less proof will do.
constexpr float NoisyOutOfOrderRatio = 0.92f;
// A voice less than 15 dB above its background blurs alike half-lines together: a slip heard
// through it is only likely.
constexpr double SureVoiceShare = 31.6;
// Less of an utterance than this proves nothing.
constexpr std::size_t ProofFrames = 60;

// Both voices are heard over a floor of white noise this far below the voice: a reverberant room
// fills the pauses and quiet bands of the learner's voice with what the reciter's clean recording
// lacks; over a common floor, only the louder sounds, which the echo blurs less, are compared.
constexpr double FloorShare = 1e-3;  // -30 dB

float Median(std::vector<float> values) {
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2),
                   values.end());
  return values[values.size() / 2];
}

double SecondsAt(long frame) { return double(frame * FrameHop + FrameLength) / FeatureSampleRate; }

// The mean frame distance of `utterance` along the best path through any stretch of each unit,
// a range of `frames`; each learner frame's distances to `frames` are worked out once for all.
std::vector<float> StretchCosts(std::span<const Cepstrum> utterance,
                                std::span<const Cepstrum> frames,
                                std::span<const std::pair<std::size_t, std::size_t>> units) {
  std::vector<float> distance(frames.size());
  std::vector<std::vector<float>> costs(units.size());
  for (std::size_t i = 0; i < utterance.size(); ++i) {
    for (std::size_t j = 0; j < frames.size(); ++j)
      distance[j] = FrameDistance(utterance[i], frames[j]);
    for (std::size_t u = 0; u < units.size(); ++u) {
      const auto [begin, end] = units[u];
      std::vector<float>& cost = costs[u];
      if (i == 0) {
        cost.assign(distance.begin() + std::ptrdiff_t(begin),
                    distance.begin() + std::ptrdiff_t(end));
        continue;
      }
      // Each frame's path comes from itself or the two before it: from the last frame back, in
      // place.
      for (std::size_t j = cost.size(); j-- > 0;) {
        float best = cost[j];
        if (j >= 1) best = std::min(best, cost[j - 1]);
        if (j >= 2) best = std::min(best, cost[j - 2]);
        cost[j] = best + distance[begin + j];
      }
    }
  }
  std::vector<float> means;
  for (const std::vector<float>& cost : costs)
    if (!cost.empty())
      means.push_back(*std::min_element(cost.begin(), cost.end()) / float(utterance.size()));
  return means;
}

}  // namespace

std::string_view EventName(FollowEvent::Kind kind) {
  switch (kind) {
    case FollowEvent::Kind::Start:
      return "start";
    case FollowEvent::Kind::End:
      return "end";
    case FollowEvent::Kind::Stall:
      return "stall";
    case FollowEvent::Kind::Skip:
      return "skip";
    case FollowEvent::Kind::Repeat:
      return "repeat";
    case FollowEvent::Kind::Foreign:
      return "foreign";
    case FollowEvent::Kind::Prompt:
      return "prompt";
  }
  return "?";
}

namespace {

std::vector<PowerSpectrum> SpectraOf(const RecitationReference& reference) {
  std::vector<PowerSpectrum> spectra;
  for (const ReferenceVerse& verse : reference.verses)
    spectra.insert(spectra.end(), verse.spectra.begin(), verse.spectra.end());
  return spectra;
}

}  // namespace

RecitationFollower::RecitationFollower(const RecitationReference& reference, int firstVerse)
    : reference_(reference), referenceInNoise_(SpectraOf(reference)) {
  state_.expected = std::clamp(firstVerse, 0, std::max(0, int(reference.verses.size()) - 1));
  savedState_ = state_;
  for (std::size_t v = 0; v < reference.verses.size(); ++v) {
    const ReferenceVerse& verse = reference.verses[v];
    first_.push_back(frames_.size());
    if (!verse.frames.empty()) {
      entries_.push_back(frames_.size());
      if (verse.secondHalf > 0 && std::size_t(verse.secondHalf) < verse.frames.size())
        entries_.push_back(frames_.size() + std::size_t(verse.secondHalf));
    }
    frames_.insert(frames_.end(), verse.frames.begin(), verse.frames.end());
    verseOf_.insert(verseOf_.end(), verse.frames.size(), int(v));
  }
  first_.push_back(frames_.size());
  cost_.assign(frames_.size(), Far);
  next_.assign(frames_.size(), Far);
}

int RecitationFollower::VerseOf(std::size_t state) const { return verseOf_[state]; }

void RecitationFollower::Listen(std::span<const std::int16_t> samples,
                                std::vector<FollowEvent>& events) {
  std::vector<PowerSpectrum> spectra;
  framer_.Push(samples, spectra);
  for (const PowerSpectrum& spectrum : spectra) {
    Hear(spectrum, events);
    ++frame_;
  }
}

std::optional<RecitationFollower::Position> RecitationFollower::Where() const {
  if (!state_.started || frames_.empty()) return std::nullopt;
  const int verse = VerseOf(state_.here);
  return Position{
      verse,
      reference_.verses[std::size_t(verse)].samples[state_.here - first_[std::size_t(verse)]]};
}

bool RecitationFollower::Noisy() const {
  return background_.VoiceHeard() &&
         background_.VoicePower() < SureVoiceShare * background_.NoisePower();
}

float RecitationFollower::OutOfOrderRatioNow() const {
  return Noisy() ? NoisyOutOfOrderRatio : OutOfOrderRatio;
}

void RecitationFollower::Emit(std::vector<FollowEvent>& events, FollowEvent::Kind kind, int verse) {
  using Kind = FollowEvent::Kind;
  const bool slip = kind == Kind::Skip || kind == Kind::Repeat || kind == Kind::Foreign;
  events.push_back({kind, SecondsAt(frame_), verse, slip && Noisy()});
}

void RecitationFollower::Hear(const PowerSpectrum& spectrum, std::vector<FollowEvent>& events) {
  const bool voiced = activity_.Hear(spectrum);
  background_.Hear(spectrum, voiced, activity_.FloorDb());
  if (frames_.empty()) return;
  if (!calibrated_) {
    if (voiced) pending_.push_back(spectrum);
    if (pending_.size() >= CalibrationFrames ||
        (pending_.size() >= ForeignFrames / 2 && activity_.SilentFrames() >= UtteranceEndFrames))
      Calibrate(events);
    wasVoiced_ = voiced;
    return;
  }
  if (voiced) {
    Cepstrum cepstrum = mel_.Of(Floored(spectrum));
    normaliser_.Learn(cepstrum);
    Voiced(normaliser_.Normalised(cepstrum), events);
  } else {
    Silence(events);
  }
  wasVoiced_ = voiced;
}

std::span<const Cepstrum> RecitationFollower::VerseFrames(int verse) const {
  const auto v = std::size_t(verse);
  return std::span(frames_).subspan(first_[v], first_[v + 1] - first_[v]);
}

void RecitationFollower::MatchBackground() {
  if (!background_.VoiceHeard()) return;
  std::array<double, SpectrumBins> relative = background_.RelativeSpectrum();
  const double floor = FloorShare / SpectrumBins;
  double noise = 0;
  for (double& bin : relative) noise += bin += floor;
  const double voice = background_.VoicePower();
  // Within a dB or so the reciter's frames would hardly change.
  auto near = [](double a, double b) { return std::abs(std::log10(a / b)) < 0.15; };
  if (matchedNoise_ > 0 && near(noise, matchedNoise_) && near(voice, matchedVoice_)) return;
  matchedNoise_ = noise, matchedVoice_ = voice;
  frames_ = referenceInNoise_.Cepstra(relative);
  floorPerBin_ = float(floor * voice);
}

PowerSpectrum RecitationFollower::Floored(const PowerSpectrum& spectrum) const {
  PowerSpectrum floored = spectrum;
  for (float& bin : floored) bin += floorPerBin_;
  return floored;
}

void RecitationFollower::Calibrate(std::vector<FollowEvent>& events) {
  MatchBackground();
  std::vector<std::span<const Cepstrum>> verses;
  for (std::size_t v = 0; v < reference_.verses.size(); ++v) verses.push_back(VerseFrames(int(v)));
  for (PowerSpectrum& spectrum : pending_) spectrum = Floored(spectrum);
  mel_ = MelCepstra(ChooseWarp(pending_, verses));
  std::vector<Cepstrum> cepstra;
  for (const PowerSpectrum& spectrum : pending_) cepstra.push_back(mel_.Of(spectrum));
  normaliser_.Seed(cepstra);
  calibrated_ = true;
  wasVoiced_ = false;
  for (const Cepstrum& cepstrum : cepstra) Voiced(normaliser_.Normalised(cepstrum), events);
  pending_.clear();
  pending_.shrink_to_fit();
  if (activity_.SilentFrames() >= UtteranceEndFrames) UtteranceEnded(events);
}

void RecitationFollower::Voiced(const Cepstrum& frame, std::vector<FollowEvent>& events) {
  if (utterance_.empty()) {
    saved_ = cost_;
    savedState_ = state_;
    utteranceRecognised_ = false;
  }
  wasVoiced_ = true;
  utterance_.push_back(frame);
  Step(frame);
  Decide(events);
  // In a room that echoes, or said with no pause, a verse from elsewhere runs on into the next:
  // a long utterance is looked at every few seconds, not only at its end.
  if (utterance_.size() % ForeignCheckFrames == 0 && ForeignUtterance(false)) {
    Foreign(events);
    utterance_.clear();
  }
}

void RecitationFollower::Step(const Cepstrum& frame) {
  float lowest = *std::min_element(cost_.begin(), cost_.end());
  if (lowest == Far) lowest = 0;
  const float jump = JumpShare * typical_, expectedJump = ExpectedJumpShare * typical_;
  const std::size_t expectedStart = std::size_t(state_.expected) < reference_.verses.size()
                                        ? first_[std::size_t(state_.expected)]
                                        : frames_.size();
  // The next verse is expected once the last one has ended, not in its middle.
  const bool between = state_.current < 0 || state_.ended;
  for (std::size_t v = 0; v + 1 < first_.size(); ++v) {
    const std::size_t begin = first_[v], end = first_[v + 1];
    for (std::size_t j = begin; j < end; ++j) {
      float best = cost_[j];
      for (std::size_t k = 1; k <= 3 && j >= begin + k; ++k) best = std::min(best, cost_[j - k]);
      next_[j] = best;
    }
  }
  for (std::size_t entry : entries_)
    next_[entry] =
        std::min(next_[entry], lowest + (entry == expectedStart && between ? expectedJump : jump));
  for (std::size_t j = 0; j < frames_.size(); ++j)
    next_[j] = (1 - Leak) * next_[j] + Leak * FrameDistance(frame, frames_[j]);
  cost_.swap(next_);
  best_ = std::size_t(std::min_element(cost_.begin(), cost_.end()) - cost_.begin());
  const float distance = FrameDistance(frame, frames_[best_]);
  typical_ = typical_ == 0 ? distance : typical_ + TypicalRate * (distance - typical_);
}

std::size_t RecitationFollower::HalfStart(int verse, int half) const {
  return half == 0 ? 0 : std::size_t(reference_.verses[std::size_t(verse)].secondHalf);
}

void RecitationFollower::Decide(std::vector<FollowEvent>& events) {
  using Kind = FollowEvent::Kind;
  // The cheapest path of each verse; the current verse holds unless another beats it clearly.
  std::vector<std::size_t> cheapest(reference_.verses.size());
  for (std::size_t v = 0; v < cheapest.size(); ++v)
    cheapest[v] = std::size_t(std::min_element(cost_.begin() + std::ptrdiff_t(first_[v]),
                                               cost_.begin() + std::ptrdiff_t(first_[v + 1])) -
                              cost_.begin());
  int challenger = VerseOf(best_);
  if (state_.current >= 0 && challenger == state_.current) {
    challenger = -1;
  } else if (state_.current >= 0 && cost_[best_] > cost_[cheapest[std::size_t(state_.current)]] -
                                                       SwitchMargin * typical_) {
    challenger = -1;
  }
  candidateRun_ = challenger >= 0 && challenger == candidate_ ? candidateRun_ + 1 : 1;
  candidate_ = challenger;
  // The verse expected next needs little proof once the current one has ended: that it fits the
  // utterance's start better than the verse after it, which the learner may have gone on to.
  const bool inOrder = challenger == state_.expected && (state_.current < 0 || state_.ended);
  const bool confirmed =
      challenger >= 0 && candidateRun_ == ConfirmFrames &&
      (inOrder ? HalfLinesCost(challenger) <= HalfLinesCost(challenger + 1)
               : utterance_.size() >= ProofFrames && UtteranceFitsVerse(challenger));
  if (challenger >= 0 && candidateRun_ == ConfirmFrames && !confirmed) {
    candidateRun_ = 0;  // looked at again when more of the utterance has been heard
  } else if (challenger >= 0 && candidateRun_ == ConfirmFrames) {
    const int verse = challenger;
    utteranceRecognised_ = true;
    if (state_.current >= 0 && !state_.ended) Emit(events, Kind::End, state_.current);
    if (verse >= state_.expected)
      for (int skipped = state_.expected; skipped < verse; ++skipped)
        Emit(events, Kind::Skip, skipped);
    else
      Emit(events, Kind::Repeat, verse);
    Emit(events, Kind::Start, verse);
    state_.current = verse;
    state_.ended = false;
    foreignTold_ = false;
    state_.expected = std::max(state_.expected, verse + 1);
    // Reached by a jump to a half-line's start: the first, unless the utterance clearly fits the
    // second. A learner begins a verse at its start, and the first second of it may fit either.
    const std::size_t split = HalfStart(verse, 1),
                      length = reference_.verses[std::size_t(verse)].frames.size();
    state_.furthest = split > 0 && split < length &&
                              UtteranceCost(verse, split, length) <
                                  OutOfOrderRatio * UtteranceCost(verse, 0, split)
                          ? split
                          : 0;
    backRun_ = 0;
    state_.started = true;
  }
  if (state_.current < 0) return;
  state_.here = cheapest[std::size_t(state_.current)];
  if (state_.ended) return;
  // Within the verse being recited: on, or back to a half-line's start.
  const std::size_t position = state_.here - first_[std::size_t(state_.current)];
  const std::size_t length = reference_.verses[std::size_t(state_.current)].frames.size();
  if (position > state_.furthest) {
    // The path may jump ahead by chance; the learner moves on at most as fast as it may.
    state_.furthest = std::min(position, state_.furthest + 3);
    backRun_ = 0;
    return;
  }
  // Back at the start of a half-line the learner had said through: the path wanders ahead inside
  // the half-line being said, and coming back from there is no repeat.
  const bool backToSaidHalf = [&] {
    for (int half = 0; half < 2; ++half) {
      const std::size_t start = HalfStart(state_.current, half);
      const std::size_t end =
          half == 0 && HalfStart(state_.current, 1) > 0 ? HalfStart(state_.current, 1) : length;
      if (position >= start && position < start + std::size_t(BackShare * double(length)))
        return double(state_.furthest) >= double(start) + SaidThrough * double(end - start);
    }
    return false;
  }();
  if (backToSaidHalf && double(state_.furthest - position) > BackShare * double(length)) {
    if (++backRun_ == ConfirmFrames && !UtteranceFitsRepeat(position)) {
      backRun_ = 0;
    } else if (backRun_ == ConfirmFrames) {
      Emit(events, Kind::Repeat, state_.current);
      state_.furthest = position;
      backRun_ = 0;
    }
  } else {
    backRun_ = 0;
  }
}

float RecitationFollower::UtteranceCost(int verse, std::size_t from, std::size_t to) const {
  const std::span<const Cepstrum> frames = VerseFrames(verse);
  to = std::min(to, frames.size());
  if (utterance_.empty() || from >= to) return Far;
  return float(StartAlignmentCost(utterance_, frames.subspan(from, to - from)));
}

float RecitationFollower::HalfLinesCost(int verse) const {
  if (verse < 0 || std::size_t(verse) >= reference_.verses.size()) return Far;
  const std::size_t split = HalfStart(verse, 1),
                    length = reference_.verses[std::size_t(verse)].frames.size();
  if (split == 0 || split >= length) return UtteranceCost(verse, 0, length);
  return std::min(UtteranceCost(verse, 0, split), UtteranceCost(verse, split, length));
}

bool RecitationFollower::UtteranceFitsVerse(int verse) const {
  float rival = Far;
  for (const int other : {state_.current, state_.expected})
    if (other != verse) rival = std::min(rival, HalfLinesCost(other));
  return HalfLinesCost(verse) < OutOfOrderRatioNow() * rival;
}

bool RecitationFollower::UtteranceFitsRepeat(std::size_t position) const {
  const int verse = state_.current;
  const std::size_t split = HalfStart(verse, 1),
                    length = reference_.verses[std::size_t(verse)].frames.size();
  const bool second = split > 0 && position >= split;
  const float again = UtteranceCost(verse, second ? split : 0, second ? length : split);
  // What was expected instead: the rest of the verse, or the next verse once little is left.
  const float onward = length - state_.furthest >= std::size_t(ConfirmFrames)
                           ? UtteranceCost(verse, state_.furthest, length)
                           : HalfLinesCost(state_.expected);
  return again < OutOfOrderRatioNow() * onward;
}

bool RecitationFollower::ForeignUtterance(bool remember) {
  // Said without a pause, as in a room that echoes, an utterance runs from one half-line into the
  // next: its last seconds are matched against each half-line with the one after it.
  const std::span<const Cepstrum> heard =
      std::span(utterance_).last(std::min(utterance_.size(), ForeignWindowFrames));
  std::vector<std::pair<std::size_t, std::size_t>> units;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    units.emplace_back(entries_[i], i + 2 < entries_.size() ? entries_[i + 2] : frames_.size());
  std::vector<float> costs = StretchCosts(heard, frames_, units);
  if (costs.size() < 2) return false;
  std::sort(costs.begin(), costs.end());
  const float median = costs[1 + (costs.size() - 1) / 2];
  const float ratio = costs[0] / median;
  const bool known = ratios_.size() >= ForeignAfter;
  // The learner's usual: the median of all their utterances so far, most being in place.
  const float threshold =
      known ? std::clamp(Median(ratios_) + ForeignMargin, LeastForeignRatio, MostForeignRatio)
            : FirstForeignRatio;
  // Noise and echo make every half-line fit alike; then the learner's own usual fit says more: a
  // verse from elsewhere fits its best half-line clearly worse than their verses in place did.
  const bool unusual = known && costs[0] > UnusualFit * Median(bests_);
  if (remember) ratios_.push_back(ratio), bests_.push_back(costs[0]);
  if (std::getenv("NADRASIL_FOLLOW_DEBUG"))
    std::fprintf(stderr,
                 "%.2f utterance %zu frames ratio %.3f threshold %.3f best %.3f unusual %d\n",
                 SecondsAt(frame_), utterance_.size(), ratio, threshold, costs[0], int(unusual));
  return ratio > threshold && (unusual || !known);
}

void RecitationFollower::Foreign(std::vector<FollowEvent>& events) {
  // Whatever the utterance seemed to start is undone: the learner is where they were.
  cost_ = saved_;
  state_ = savedState_;
  // A verse from elsewhere is told once, not once for each of its half-lines.
  if (!foreignTold_)
    Emit(events, FollowEvent::Kind::Foreign,
         state_.current >= 0 && !state_.ended ? state_.current : state_.expected);
  foreignTold_ = true;
  if (!state_.started) {
    // The warp was chosen on it: choose again on the next voice.
    calibrated_ = false;
    std::fill(cost_.begin(), cost_.end(), Far);
  }
}

void RecitationFollower::UtteranceEnded(std::vector<FollowEvent>& events) {
  using Kind = FollowEvent::Kind;
  MatchBackground();
  if (utterance_.size() >= ForeignFrames && ForeignUtterance(true)) {
    Foreign(events);
  } else if (state_.current >= 0 && !state_.ended &&
             double(state_.furthest) >=
                 EndShare * double(reference_.verses[std::size_t(state_.current)].frames.size())) {
    Emit(events, Kind::End, state_.current);
    state_.ended = true;
  }
  utterance_.clear();
}

void RecitationFollower::Silence(std::vector<FollowEvent>& events) {
  using Kind = FollowEvent::Kind;
  if (activity_.SilentFrames() == UtteranceEndFrames && !utterance_.empty()) UtteranceEnded(events);
  if (activity_.SinceVoice() != StallFrames || !state_.started) return;
  const int due = !state_.ended ? state_.current : state_.expected;
  if (due < 0 || std::size_t(due) >= reference_.verses.size()) return;
  Emit(events, Kind::Stall, due);
  Emit(events, Kind::Prompt, due);
}

}  // namespace nadrasil
