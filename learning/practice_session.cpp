// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning/practice_session.h"

#include <QPointer>
#include <algorithm>
#include <utility>

#include "audio/playback.h"

namespace nadrasil {
namespace {

// How often the sample heard is read while a clip's recitals have yet to be heard to begin.
constexpr std::chrono::milliseconds HeardCheckInterval{20};

std::chrono::milliseconds LengthOf(const PracticeStep& step) {
  if (const auto* turn = std::get_if<TurnStep>(&step)) return turn->length;
  if (const auto* gap = std::get_if<GapStep>(&step)) return gap->length;
  return {};
}

std::optional<VerseMark> RecitedMark(const ReciteStep& step) {
  if (step.row == 0) return std::nullopt;
  return VerseMark{step.row, VersePhase::Recited};
}

}  // namespace

PracticeSession::PracticeSession(AudioOutput& output, QObject* parent)
    : QObject(parent), output_(output) {
  silence_.setSingleShot(true);
  // A turn lasts seconds: the default timer's 5% would be heard.
  silence_.setTimerType(Qt::PreciseTimer);
  connect(&silence_, &QTimer::timeout, this, &PracticeSession::OnSilenceEnd);
  heardCheck_.setInterval(HeardCheckInterval);
  heardCheck_.setTimerType(Qt::PreciseTimer);
  connect(&heardCheck_, &QTimer::timeout, this, &PracticeSession::FollowHeard);
}

PracticeSession::~PracticeSession() {
  if (outputBusy_) output_.Stop();
}

void PracticeSession::Start(std::shared_ptr<const PcmClip> recitation, PracticePlan plan) {
  // A clip of the plan before that plays on is ended by the next Play, with nothing between.
  const bool playsOn =
      !plan.steps.empty() && recitation && std::holds_alternative<ReciteStep>(plan.steps.front());
  if (playsOn) outputBusy_ = false;
  Halt();
  recitation_ = std::move(recitation);
  plan_ = std::move(plan);
  step_ = 0;
  pass_ = 1;
  breath_ = false;
  if (plan_.steps.empty() || !recitation_) return End(&PracticeSession::finished);
  state_ = State::Playing;
  const std::uint64_t course = course_;
  ShowMark(std::nullopt);  // the plan before's
  if (course != course_) return;
  emit playing();
  if (course == course_) BeginStep();
}

void PracticeSession::Pause() {
  if (state_ != State::Playing) return;
  if (breath_ || !std::holds_alternative<ReciteStep>(plan_.steps[step_])) {
    if (silence_.isActive())
      silenceLeft_ = std::chrono::milliseconds(std::max(0, silence_.remainingTime()));
  } else if (outputBusy_) {
    // Read before Stop, which forgets it; nothing heard yet resumes where this clip began.
    if (const auto heard = output_.PlayedPosition()) {
      const std::uint64_t course = course_;
      if (!Reach(from_ + *heard) || course != course_) return;
      from_ += *heard;
    }
  }
  Halt();
  state_ = State::Paused;
  emit paused();
}

void PracticeSession::Resume() {
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  const std::uint64_t course = ++course_;
  emit playing();
  if (course != course_) return;
  if (breath_ || !std::holds_alternative<ReciteStep>(plan_.steps[step_])) {
    silence_.start(silenceLeft_);
  } else {
    PlayRest();
  }
}

void PracticeSession::Stop() {
  if (state_ != State::Stopped) End(&PracticeSession::stopped);
}

const PracticeStep* PracticeSession::CurrentStep() const {
  return state_ == State::Stopped ? nullptr : &plan_.steps[step_];
}

std::optional<std::size_t> PracticeSession::Position() const {
  if (state_ == State::Stopped || breath_ ||
      !std::holds_alternative<ReciteStep>(plan_.steps[step_]))
    return std::nullopt;
  if (state_ == State::Paused) return from_;
  const auto heard = outputBusy_ ? output_.PlayedPosition() : std::nullopt;
  return heard ? std::optional(from_ + *heard) : std::nullopt;
}

std::optional<std::chrono::milliseconds> PracticeSession::SilenceLeft() const {
  if (state_ == State::Stopped || Position()) return std::nullopt;
  if (!breath_ && std::holds_alternative<ReciteStep>(plan_.steps[step_])) return std::nullopt;
  if (silence_.isActive()) return std::chrono::milliseconds(std::max(0, silence_.remainingTime()));
  return silenceLeft_;
}

// Reports the step, then sets it going, unless a listener changed course meanwhile.
void PracticeSession::BeginStep() {
  const PracticeStep& step = plan_.steps[step_];
  breath_ = false;
  if (const auto* recite = std::get_if<ReciteStep>(&step)) from_ = recite->first;
  silenceLeft_ = LengthOf(step);
  stepHeard_ = false;
  const std::uint64_t course = course_;
  emit stepStarted(step_);
  if (course != course_) return;
  if (const auto* turn = std::get_if<TurnStep>(&step)) {
    ShowMark(VerseMark{turn->row, VersePhase::LearnersTurn});
    if (course != course_) return;
  }
  if (std::holds_alternative<ReciteStep>(step)) {
    PlayRest();
  } else {
    silence_.start(silenceLeft_);
  }
}

bool PracticeSession::RepeatsByTheOutput() const {
  return plan_.repeats && plan_.steps.size() == 1;
}

// Plays from from_ to the last sample of the recitals that follow on from the current one, as a
// clip of its own.
void PracticeSession::PlayRest() {
  const auto& step = std::get<ReciteStep>(plan_.steps[step_]);
  runLast_ = step_;
  for (std::size_t next = step_ + 1; next < plan_.steps.size(); ++next) {
    const auto* following = std::get_if<ReciteStep>(&plan_.steps[next]);
    const auto& last = std::get<ReciteStep>(plan_.steps[runLast_]);
    if (!following || following->first != last.last + 1 || following->speed != step.speed) break;
    runLast_ = next;
  }
  const std::size_t end =
      std::min(std::get<ReciteStep>(plan_.steps[runLast_]).last + 1, recitation_->samples.size());
  if (from_ >= end) {
    // The recording does not reach it: the steps pass as a silence of no length, so that a plan
    // of such steps still never loops without returning to the event loop.
    step_ = runLast_;
    silence_.start(0);
    return;
  }
  std::shared_ptr<const PcmClip> clip = recitation_;
  if (from_ > 0 || end < recitation_->samples.size()) {
    auto part = std::make_shared<PcmClip>();
    part->sampleRate = recitation_->sampleRate;
    part->channels = recitation_->channels;
    const auto samples = recitation_->samples.begin();
    part->samples.assign(samples + static_cast<std::ptrdiff_t>(from_),
                         samples + static_cast<std::ptrdiff_t>(end));
    clip = std::move(part);
  }
  // Only a whole hearing is the output's to repeat; the rest of a paused one is heard once.
  const bool repeat = RepeatsByTheOutput() && from_ == step.first;
  const std::uint64_t course = ++course_;
  outputBusy_ = true;
  const QPointer<PracticeSession> self(this);
  output_.Play(
      std::move(clip), Playback{.speed = step.speed, .repeat = repeat},
      [self, course] {
        if (!self || self->course_ != course) return;
        self->outputBusy_ = false;
        self->End(&PracticeSession::failed);
      },
      [self, course] {
        if (!self || self->course_ != course) return;
        self->outputBusy_ = false;
        self->OnClipEnd();
      });
  if (course == course_ && outputBusy_) heardCheck_.start();
}

void PracticeSession::FollowHeard() {
  const auto heard = outputBusy_ ? output_.PlayedPosition() : std::nullopt;
  if (heard) Reach(from_ + *heard);
}

// Moves through the playing clip's recitals to the one holding `sample`, heard now, reporting
// each as heard to begin, even one that went by between two checks. False when a listener
// changed course meanwhile.
bool PracticeSession::Reach(std::size_t sample) {
  const std::uint64_t course = course_;
  for (;;) {
    if (!stepHeard_) {
      stepHeard_ = true;
      if (const auto mark = RecitedMark(std::get<ReciteStep>(plan_.steps[step_]))) ShowMark(mark);
      if (course != course_) return false;
      emit heard(step_);
      if (course != course_) return false;
    }
    if (step_ == runLast_ || sample <= std::get<ReciteStep>(plan_.steps[step_]).last) break;
    ++step_;
    stepHeard_ = false;
    emit stepStarted(step_);
    if (course != course_) return false;
  }
  if (step_ == runLast_) heardCheck_.stop();
  return true;
}

void PracticeSession::OnClipEnd() {
  heardCheck_.stop();
  const std::uint64_t course = course_;
  // A clip too short for the checks to have seen every recital in it begin.
  if (!Reach(std::get<ReciteStep>(plan_.steps[runLast_]).last) || course != course_) return;
  Advance();
}

void PracticeSession::OnSilenceEnd() {
  if (std::exchange(breath_, false)) {
    BeginStep();
  } else {
    Advance();
  }
}

void PracticeSession::Advance() {
  ++course_;
  if (++step_ == plan_.steps.size()) {
    if (!plan_.repeats) return End(&PracticeSession::finished);
    step_ = 0;
    ++pass_;
    if (RepeatsByTheOutput()) {
      // Only after a resumed rest: the output itself repeats a whole hearing.
      breath_ = true;
      silence_.start(std::chrono::milliseconds(RepeatPauseMs));
      return;
    }
  }
  BeginStep();
}

void PracticeSession::End(void (PracticeSession::*report)()) {
  Halt();
  state_ = State::Stopped;
  breath_ = false;
  const std::uint64_t course = course_;
  ShowMark(std::nullopt);
  if (course == course_) emit(this->*report)();
}

// Silences whatever the session was doing and makes every report still under way stale.
void PracticeSession::Halt() {
  ++course_;
  silence_.stop();
  heardCheck_.stop();
  if (std::exchange(outputBusy_, false)) output_.Stop();
}

void PracticeSession::ShowMark(std::optional<VerseMark> mark) {
  if (mark == mark_) return;
  mark_ = mark;
  emit markChanged(mark);
}

}  // namespace nadrasil
