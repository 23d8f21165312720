// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning/practice_session.h"

#include <QPointer>
#include <algorithm>
#include <utility>

namespace nadrasil {
namespace {

std::optional<VerseMark> MarkOf(const PracticeStep& step) {
  if (const auto* recite = std::get_if<ReciteStep>(&step))
    return VerseMark{recite->row, VersePhase::Recited};
  if (const auto* turn = std::get_if<TurnStep>(&step))
    return VerseMark{turn->row, VersePhase::LearnersTurn};
  return std::nullopt;
}

std::chrono::milliseconds LengthOf(const PracticeStep& step) {
  if (const auto* turn = std::get_if<TurnStep>(&step)) return turn->length;
  if (const auto* gap = std::get_if<GapStep>(&step)) return gap->length;
  return {};
}

}  // namespace

PracticeSession::PracticeSession(AudioOutput& output, QObject* parent)
    : QObject(parent), output_(output) {
  silence_.setSingleShot(true);
  // A turn lasts seconds: the default timer's 5% would be heard.
  silence_.setTimerType(Qt::PreciseTimer);
  connect(&silence_, &QTimer::timeout, this, &PracticeSession::Advance);
}

PracticeSession::~PracticeSession() {
  if (outputBusy_) output_.Stop();
}

void PracticeSession::Start(std::shared_ptr<const PcmClip> recitation, PracticePlan plan) {
  Halt();
  recitation_ = std::move(recitation);
  plan_ = std::move(plan);
  step_ = 0;
  pass_ = 1;
  if (plan_.steps.empty() || !recitation_) return End(&PracticeSession::finished);
  state_ = State::Playing;
  const std::uint64_t course = course_;
  emit playing();
  if (course == course_) BeginStep();
}

void PracticeSession::Pause() {
  if (state_ != State::Playing) return;
  if (std::holds_alternative<ReciteStep>(plan_.steps[step_])) {
    // Read before Stop, which forgets it; nothing heard yet resumes where this clip began.
    if (outputBusy_)
      if (const auto heard = output_.PlayedPosition()) from_ += *heard;
  } else if (silence_.isActive()) {
    silenceLeft_ = std::chrono::milliseconds(std::max(0, silence_.remainingTime()));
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
  if (std::holds_alternative<ReciteStep>(plan_.steps[step_])) {
    PlayRest();
  } else {
    silence_.start(silenceLeft_);
  }
}

void PracticeSession::Stop() {
  if (state_ != State::Stopped) End(&PracticeSession::stopped);
}

const PracticeStep* PracticeSession::CurrentStep() const {
  return state_ == State::Stopped ? nullptr : &plan_.steps[step_];
}

std::optional<std::size_t> PracticeSession::Position() const {
  if (state_ == State::Stopped || !std::holds_alternative<ReciteStep>(plan_.steps[step_]))
    return std::nullopt;
  if (state_ == State::Paused) return from_;
  const auto heard = outputBusy_ ? output_.PlayedPosition() : std::nullopt;
  return heard ? std::optional(from_ + *heard) : std::nullopt;
}

std::optional<std::chrono::milliseconds> PracticeSession::SilenceLeft() const {
  if (state_ == State::Stopped || std::holds_alternative<ReciteStep>(plan_.steps[step_]))
    return std::nullopt;
  if (silence_.isActive()) return std::chrono::milliseconds(std::max(0, silence_.remainingTime()));
  return silenceLeft_;
}

// Reports the step, then sets it going, unless a listener changed course meanwhile.
void PracticeSession::BeginStep() {
  const PracticeStep& step = plan_.steps[step_];
  if (const auto* recite = std::get_if<ReciteStep>(&step)) from_ = recite->first;
  silenceLeft_ = LengthOf(step);
  const std::uint64_t course = course_;
  emit stepStarted(step_);
  if (course != course_) return;
  ShowMark(MarkOf(step));
  if (course != course_) return;
  if (std::holds_alternative<ReciteStep>(step)) {
    PlayRest();
  } else {
    silence_.start(silenceLeft_);
  }
}

// Plays the recital's span from from_ to its last sample, as a clip of its own.
void PracticeSession::PlayRest() {
  const auto& step = std::get<ReciteStep>(plan_.steps[step_]);
  const std::size_t end = std::min(step.last + 1, recitation_->samples.size());
  if (from_ >= end) {
    // The recording does not reach it: the step passes as a silence of no length, so that a
    // plan of such steps still never loops without returning to the event loop.
    silence_.start(0);
    return;
  }
  auto clip = std::make_shared<PcmClip>();
  clip->sampleRate = recitation_->sampleRate;
  clip->channels = recitation_->channels;
  const auto samples = recitation_->samples.begin();
  clip->samples.assign(samples + static_cast<std::ptrdiff_t>(from_),
                       samples + static_cast<std::ptrdiff_t>(end));
  const std::uint64_t course = ++course_;
  outputBusy_ = true;
  const QPointer<PracticeSession> self(this);
  output_.Play(
      std::move(clip), Playback{.speed = step.speed},
      [self, course] {
        if (!self || self->course_ != course) return;
        self->outputBusy_ = false;
        self->End(&PracticeSession::failed);
      },
      [self, course] {
        if (!self || self->course_ != course) return;
        self->outputBusy_ = false;
        self->Advance();
      });
}

void PracticeSession::Advance() {
  ++course_;
  if (++step_ == plan_.steps.size()) {
    if (!plan_.repeats) return End(&PracticeSession::finished);
    step_ = 0;
    ++pass_;
  }
  BeginStep();
}

void PracticeSession::End(void (PracticeSession::*report)()) {
  Halt();
  state_ = State::Stopped;
  const std::uint64_t course = course_;
  ShowMark(std::nullopt);
  if (course == course_) emit(this->*report)();
}

// Silences whatever the session was doing and makes every report still under way stale.
void PracticeSession::Halt() {
  ++course_;
  silence_.stop();
  if (std::exchange(outputBusy_, false)) output_.Stop();
}

void PracticeSession::ShowMark(std::optional<VerseMark> mark) {
  if (mark == mark_) return;
  mark_ = mark;
  emit markChanged(mark);
}

}  // namespace nadrasil
