// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning/chapter_listening.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "learning/off_thread.h"

namespace nadrasil {
namespace {

constexpr std::uint64_t SamplesIn(double seconds) {
  return static_cast<std::uint64_t>(seconds * AudioInput::SampleRate);
}

// What the learner says before the follower is ready is kept for it, up to this much; a chapter's
// reference is made in well under a second.
constexpr std::size_t MostWaiting = SamplesIn(30);
// A hole in the capture is heard as silence, up to this much: a longer one would read as a stall.
constexpr std::uint64_t LongestHole = SamplesIn(1);
// A prompt shorter than this says nothing: one that would end so soon at a half-line's end runs
// on into the next.
constexpr std::uint32_t ShortestPrompt = SamplesIn(0.5);
// The quickest learner says a half-line this many times as fast as the reciter.
constexpr std::uint64_t QuickestLearner = 2;

double SecondsIn(std::uint64_t samples) { return double(samples) / AudioInput::SampleRate; }

// What the mode hears and does, for finding out why a recital went as it did: on the standard
// error when NADRASIL_FOLLOW_DEBUG is set, as the follower's own numbers are. The clock's time
// tells how late the sound was heard.
template <typename... Args>
void Trace(const char* format, Args... args) {
  static const bool wanted = std::getenv("NADRASIL_FOLLOW_DEBUG") != nullptr;
  if (!wanted) return;
  const std::chrono::duration<double> now = std::chrono::system_clock::now().time_since_epoch();
  std::fprintf(stderr, "listening: at %.3f: ", now.count());
  std::fprintf(stderr, format, args...);
}

}  // namespace

ChapterListening::ChapterListening(ChapterPractice& practice, AudioInput& input, QObject* parent,
                                   std::chrono::milliseconds quietSourceLimit)
    : QObject(parent), practice_(practice), input_(input) {
  quietSource_.setSingleShot(true);
  quietSource_.setInterval(quietSourceLimit);
  connect(&quietSource_, &QTimer::timeout, this, [this] {
    if (listening_)
      Fail(blockCame_ ? ListeningTrouble::MicrophoneLost : ListeningTrouble::OnlySilence);
  });
  connect(&practice, &ChapterPractice::recitationReady, this, &ChapterListening::OnRecitationReady);
  connect(&practice, &ChapterPractice::cannotPlay, this, [this] {
    if (listening_ && awaitingRecitation_) Fail(ListeningTrouble::NoRecitation);
  });
  // Whatever else the learner asks of the chapter's practice ends the mode.
  for (auto request : {&ChapterPractice::asked, &ChapterPractice::stopAsked})
    connect(&practice, request, this, [this] {
      if (!ending_) End();
    });
  connect(&practice.Cover(), &VerseCover::versesChanged, this, [this](VerseCover::Change change) {
    if (change == VerseCover::Change::AllRevealed) End();
  });
  const PracticeSession& session = practice.Session();
  for (auto end : {&PracticeSession::stopped, &PracticeSession::finished, &PracticeSession::failed})
    connect(&session, end, this, &ChapterListening::OnPromptEnded);
}

// Asks something of the practice that is the mode's own doing, not the learner's: it does not end
// the mode.
template <typename Ask>
void ChapterListening::AskPracticeItself(Ask ask) {
  ending_ = true;
  ask();
  ending_ = false;
}

ChapterListening::~ChapterListening() {
  if (listening_) input_.Stop();
}

void ChapterListening::Start(std::size_t firstVerse) {
  const std::size_t count = practice_.Verses().size();
  if (firstVerse >= count) return;
  if (listening_) {
    listening_ = false;
    input_.Stop();
  }
  AskPracticeItself([this] { practice_.Stop(); });
  practice_.Cover().HideFrom(firstVerse);

  first_ = firstVerse;
  summary_ = {firstVerse, std::vector<VerseTally>(count - firstVerse)};
  recited_.assign(count, false);
  waitingSince_.reset();
  lastPrompt_.reset();
  current_.reset();
  progress_.reset();
  pending_.reset();
  prompting_ = false;
  follower_.reset();
  waiting_.clear();
  heard_ = deafUntil_ = 0;
  blockCame_ = voiceHeard_ = false;
  framer_ = std::make_unique<SpectrumFramer>();
  activity_ = std::make_unique<VoiceActivity>();

  listening_ = true;
  quietSource_.start();
  input_.Start([this](const AudioInput::Block& block) { OnBlock(block); }, [this] { OnFailure(); });
  emit listeningChanged(true);
  awaitingRecitation_ = true;
  practice_.PrepareRecitation();
}

void ChapterListening::Stop() { End(); }

void ChapterListening::OnRecitationReady() {
  if (!listening_ || !std::exchange(awaitingRecitation_, false)) return;
  if (reference_) return BeginFollowing();
  if (std::exchange(makingReference_, true)) return;
  // The whole chapter's features: off the interface thread, while the learner begins.
  RunOffThread(
      *this,
      [clip = practice_.Recitation(), verses = practice_.Verses()] {
        return std::make_shared<const RecitationReference>(MakeReference(clip->samples, verses));
      },
      [this](std::shared_ptr<const RecitationReference> reference) {
        reference_ = std::move(reference);
        makingReference_ = false;
        if (listening_) BeginFollowing();
      });
}

void ChapterListening::BeginFollowing() {
  follower_ = std::make_unique<RecitationFollower>(*reference_, int(first_));
  Hear(std::exchange(waiting_, {}));
}

void ChapterListening::OnBlock(const AudioInput::Block& block) {
  if (!listening_) return;
  blockCame_ = true;
  quietSource_.start();
  if (block.capturedBefore > heard_) {
    Trace("a hole of %llu samples at %.2f s\n",
          static_cast<unsigned long long>(block.capturedBefore - heard_), SecondsIn(heard_));
    const std::vector<std::int16_t> hole(std::min(block.capturedBefore - heard_, LongestHole));
    heard_ = block.capturedBefore;
    if (!prompting_ && heard_ > deafUntil_) Hear(hole);
  }
  heard_ += block.samples.size();
  if (!voiceHeard_) {
    HearForVoice(block.samples);
    if (!voiceHeard_ && heard_ >= SamplesIn(SilenceLimitSeconds))
      return Fail(ListeningTrouble::OnlySilence);
  }
  // While the reciter's prompt plays, the microphone hears the speaker: following the reciter's
  // own voice would carry the learner's place on without them. What it hears then, and the room's
  // echo just after, is not listened to.
  if (prompting_ || heard_ <= deafUntil_) return;
  Hear(block.samples);
  if (listening_ && pending_ && heard_ >= pending_->due) {
    const PendingPrompt prompt = *std::exchange(pending_, std::nullopt);
    Prompt(prompt.verse, prompt.from);
  } else if (listening_ && waitingSince_ && lastPrompt_ &&
             heard_ - *waitingSince_ >= SamplesIn(StallSeconds)) {
    // Still silent after a prompt: the next words, as a teacher gives them, to the verse's end.
    waitingSince_.reset();
    const auto [verse, next] = *lastPrompt_;
    if (!recited_[verse] && next < practice_.Verses()[verse].lastSample) Prompt(verse, next);
  }
}

void ChapterListening::HearForVoice(std::span<const std::int16_t> samples) {
  std::vector<PowerSpectrum> spectra;
  framer_->Push(samples, spectra);
  for (const PowerSpectrum& spectrum : spectra)
    if (activity_->Hear(spectrum)) voiceHeard_ = true;
  if (voiceHeard_) {
    framer_.reset();
    activity_.reset();
  }
}

void ChapterListening::OnFailure() {
  if (listening_)
    Fail(blockCame_ ? ListeningTrouble::MicrophoneLost : ListeningTrouble::NoMicrophone);
}

void ChapterListening::Hear(std::span<const std::int16_t> samples) {
  if (!follower_) {
    const std::size_t room = MostWaiting - std::min(MostWaiting, waiting_.size());
    waiting_.insert(waiting_.end(), samples.begin(),
                    samples.begin() + std::ptrdiff_t(std::min(room, samples.size())));
    return;
  }
  std::vector<FollowEvent> events;
  follower_->Listen(samples, events);
  for (const FollowEvent& event : events) {
    if (!listening_) return;
    Trace("%.2f s heard, follower at %.2f s: %s %d\n", SecondsIn(heard_), event.seconds,
          EventName(event.kind).data(), event.verse + 1);
    Handle(event);
  }
  if (listening_) RevealHalves(samples.size());
}

void ChapterListening::Handle(const FollowEvent& event) {
  using Kind = FollowEvent::Kind;
  if (event.kind != Kind::Stall && event.kind != Kind::Prompt) waitingSince_.reset();
  // The follower hears the whole chapter: verses before the first listened for are none of this
  // test's business.
  if (event.verse < 0 || std::size_t(event.verse) < first_) return;
  const auto verse = std::size_t(event.verse);
  if (verse >= recited_.size()) return;
  const int row = practice_.Verses()[verse].row;
  switch (event.kind) {
    case Kind::Start:
      current_ = event.verse;
      progress_ = reference_->verses[verse].samples.empty()
                      ? std::nullopt
                      : std::optional(reference_->verses[verse].samples.front());
      if (pending_ && pending_->verse == verse) pending_.reset();  // caught it themselves
      emit markChanged(VerseMark{row, VersePhase::Recited});
      return;
    case Kind::End: {
      // Ended before its first half-line was said, a verse was not recited: the follower took
      // the learner for elsewhere a moment, or the learner broke off.
      if (practice_.Cover().Verses().Of(verse) == VerseShown::Hidden && !recited_[verse]) return;
      recited_[verse] = true;
      VerseTally& tally = summary_.verses[verse - first_];
      tally.outcome = tally.prompts > 0 ? VerseOutcome::Prompted : VerseOutcome::Clean;
      practice_.Cover().RevealRecited(verse);
      if (verse + 1 == recited_.size()) return End();
      MovedOn();
      return;
    }
    case Kind::Skip:
      // Only likely, in heavy noise: the place is marked, the learner not interrupted.
      if (event.soft) return MarkSlip(verse);
      // The first verse skipped is the one to prompt.
      if (pending_ && !pending_->forgivenOnMovingOn && pending_->verse < verse) return;
      pending_ = {verse, std::nullopt, heard_ + SamplesIn(SlipGraceSeconds), false};
      return MarkSlip(verse);
    case Kind::Repeat:
    case Kind::Foreign: {
      // Back at a verse recited already, the learner is prompted with the first one not yet.
      const std::size_t due = recited_[verse] ? FirstNotRecited() : verse;
      if (due < recited_.size() && event.soft) return MarkSlip(due);
      if (due >= recited_.size() || (pending_ && !pending_->forgivenOnMovingOn)) return;
      pending_ = {due, SecondHalfIfBegun(due), heard_ + SamplesIn(SlipGraceSeconds), true};
      return MarkSlip(due);
    }
    case Kind::Stall:
      return;
    case Kind::Prompt: {
      // Stalled inside a verse: on from where the learner stopped; else the verse due from its
      // start.
      std::optional<std::uint32_t> from = SecondHalfIfBegun(verse);
      const auto where = follower_->Where();
      if (current_ == event.verse && !recited_[verse] && where && where->verse == event.verse)
        from = std::max(from.value_or(0), where->sample);
      Prompt(verse, from);
      return;
    }
  }
}

void ChapterListening::RevealHalves(std::size_t samples) {
  const auto where = follower_->Where();
  if (!current_ || !where || where->verse != *current_ || !progress_) return;
  const auto verse = std::size_t(*current_);
  // The follower's place wanders ahead now and then for a moment, even into the other half-line;
  // the learner's progress follows it no faster than the quickest learner recites.
  if (where->sample > *progress_) {
    progress_ = std::min<std::uint64_t>(where->sample, *progress_ + QuickestLearner * samples);
    waitingSince_.reset();
  }
  const auto end = FirstHalfEndSample(verse);
  if (!end || *progress_ < *end || practice_.Cover().Verses().Of(verse) != VerseShown::Hidden)
    return;
  practice_.Cover().RevealRecitedHalf(verse);
  MovedOn();
}

// The verse due after a slip is shown as the learner's turn; a slip only likely, heard through
// heavy noise, gets no more than that, and a stall still brings a prompt.
void ChapterListening::MarkSlip(std::size_t verse) {
  emit markChanged(VerseMark{practice_.Verses()[verse].row, VersePhase::LearnersTurn});
}

// A learner who goes on to say the next half-line after a half-line said again, or after what
// seemed to be from elsewhere, has found the way without help.
void ChapterListening::MovedOn() {
  if (!pending_ || !pending_->forgivenOnMovingOn) return;
  pending_.reset();
  if (current_)
    emit markChanged(
        VerseMark{practice_.Verses()[std::size_t(*current_)].row, VersePhase::Recited});
}

void ChapterListening::Prompt(std::size_t verse, std::optional<std::uint32_t> fromSample) {
  const VerseLine& line = practice_.Verses()[verse];
  std::uint32_t start =
      std::clamp(fromSample.value_or(line.firstSample), line.firstSample, line.lastSample);
  const auto second = SecondHalfSample(verse);
  // At the very end of the first half-line, the next words are the second's.
  if (second && start < *second && start + ShortestPrompt >= *second) start = *second;
  const std::uint32_t halfEnd = second && start < *second ? *second - 1 : line.lastSample;
  const auto most = std::uint32_t(start + SamplesIn(PromptSeconds));
  std::uint32_t last = std::min(most, halfEnd);
  if (last < start + ShortestPrompt) last = std::min(most, line.lastSample);
  pending_.reset();
  ++summary_.verses[verse - first_].prompts;
  Trace("%.2f s heard: prompt verse %zu samples %u to %u\n", SecondsIn(heard_), verse + 1, start,
        last);
  prompting_ = true;
  lastPrompt_ = {verse, last + 1};
  emit prompted(verse);
  practice_.PlaySpan({start, last}, line.row);
}

void ChapterListening::OnPromptEnded() {
  if (!std::exchange(prompting_, false) || !listening_) return;
  deafUntil_ = heard_ + SamplesIn(EchoSeconds);
  waitingSince_ = heard_;
  Trace("%.2f s heard: the prompt ended\n", SecondsIn(heard_));
  if (current_)
    emit markChanged(
        VerseMark{practice_.Verses()[std::size_t(*current_)].row, VersePhase::Recited});
}

void ChapterListening::Fail(ListeningTrouble trouble) {
  const std::size_t from = FirstNotRecited();
  End();
  // Told after the practice is asked for the test, so that a view clearing its notes at a request
  // keeps this one.
  const bool fallBack = trouble != ListeningTrouble::NoRecitation && from < recited_.size();
  if (fallBack) AskPracticeItself([&] { practice_.Play({RecitalKind::TestYourself, from}); });
  emit troubled(trouble);
}

void ChapterListening::End() {
  if (!listening_) return;
  listening_ = false;
  awaitingRecitation_ = false;
  quietSource_.stop();
  input_.Stop();
  pending_.reset();
  follower_.reset();
  waiting_ = {};
  framer_.reset();
  activity_.reset();
  if (std::exchange(prompting_, false)) AskPracticeItself([this] { practice_.Stop(); });
  current_.reset();
  emit markChanged(std::nullopt);
  emit listeningChanged(false);
  emit finished(summary_);
}

std::size_t ChapterListening::FirstNotRecited() const {
  for (std::size_t verse = first_; verse < recited_.size(); ++verse)
    if (!recited_[verse]) return verse;
  return recited_.size();
}

// The reference frame where the second half-line of `verse` begins, if the verse has one.
std::optional<std::size_t> ChapterListening::SecondHalfFrame(std::size_t verse) const {
  if (!reference_ || verse >= reference_->verses.size()) return std::nullopt;
  const ReferenceVerse& reference = reference_->verses[verse];
  if (reference.secondHalf <= 0 || std::size_t(reference.secondHalf) >= reference.samples.size())
    return std::nullopt;
  return std::size_t(reference.secondHalf);
}

std::optional<std::uint32_t> ChapterListening::SecondHalfSample(std::size_t verse) const {
  const auto frame = SecondHalfFrame(verse);
  if (!frame) return std::nullopt;
  return reference_->verses[verse].samples[*frame];
}

// The reciter's voice in the first half-line ends a little after this sample: the learner who has
// come this far has said it. The follower's place keeps to voiced frames, so it stops at the
// half-line's last one while the learner pauses.
std::optional<std::uint32_t> ChapterListening::FirstHalfEndSample(std::size_t verse) const {
  constexpr std::size_t FramesShort = FramesPerSecond / 4;
  const auto frame = SecondHalfFrame(verse);
  if (!frame) return std::nullopt;
  return reference_->verses[verse].samples[*frame - 1 - std::min(*frame - 1, FramesShort)];
}

// Where a prompt for `verse` begins when the learner has said its first half-line already.
std::optional<std::uint32_t> ChapterListening::SecondHalfIfBegun(std::size_t verse) const {
  if (practice_.Cover().Verses().Of(verse) != VerseShown::FirstHalf) return std::nullopt;
  return SecondHalfSample(verse);
}

}  // namespace nadrasil
