// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "audio/audio_output.h"
#include "content/recitation_clip.h"
#include "learning/practice_plan.h"
#include "learning/verse_mark.h"

namespace nadrasil {

// Plays a practice plan through the sound output, one step after another, for one chapter window.
// Recitals whose spans follow on from each other are handed to the output as one clip, and the
// step after them starts when the output reports that its last sample was heard; the learner's
// turns and the gaps are a single-shot timer. While a clip plays, the sample heard is read a
// little more often than the eye can tell, until every recital in it has been heard to begin;
// nothing runs while paused or stopped.
//
// A recital's verse is marked once its first sample is heard, not when it is asked of the output,
// which may be later; a turn's at once. The mark stays through a gap and until the next mark, so
// that no row goes unmarked between two verses; it goes when the plan ends.
//
// Every change is reported by a signal, possibly before the call that caused it returns:
// stepStarted, heard and markChanged as the plan goes on; playing and paused; and, when the plan
// ends, exactly one of stopped (Stop), finished (its last step done) and failed (the sound output
// failed). Starting a plan ends the one before it without a report.
class PracticeSession : public QObject {
  Q_OBJECT

 public:
  enum class State { Stopped, Playing, Paused };

  explicit PracticeSession(AudioOutput& output, QObject* parent = nullptr);
  // Ends the clip the session is playing, if any.
  ~PracticeSession() override;

  // Plays `plan`, whose spans are samples of `recitation`, from its first step.
  void Start(std::shared_ptr<const PcmClip> recitation, PracticePlan plan);
  // Silences the step at once. A recital remembers the sample heard; a turn or a gap the time it
  // had left.
  void Pause();
  // Goes on from where the pause left the step: the rest of the span, from the sample heard, or
  // the rest of the silence.
  void Resume();
  void Stop();

  State CurrentState() const { return state_; }
  const PracticePlan& Plan() const { return plan_; }
  // The step playing or paused, none while stopped; and its index in the plan, which means
  // nothing while stopped.
  const PracticeStep* CurrentStep() const;
  std::size_t StepIndex() const { return step_; }
  // How many times the plan has begun since Start: above 1 only for a plan that repeats.
  int Pass() const { return pass_; }
  // The verse marked now and whether it is recited or the learner's turn; none in a gap.
  std::optional<VerseMark> Mark() const { return mark_; }
  // In a recital: the recitation's sample heard now, or the one a pause holds.
  std::optional<std::size_t> Position() const;
  // In a turn or a gap: the time left of it.
  std::optional<std::chrono::milliseconds> SilenceLeft() const;

 signals:
  void stepStarted(std::size_t index);
  // The first sample of the recital at `index` reached the listener.
  void heard(std::size_t index);
  void markChanged(std::optional<nadrasil::VerseMark> mark);
  void playing();
  void paused();
  void stopped();
  void finished();
  void failed();

 private:
  void BeginStep();
  void PlayRest();
  void FollowHeard();
  bool Reach(std::size_t sample);
  void OnClipEnd();
  void OnSilenceEnd();
  void Advance();
  bool RepeatsByTheOutput() const;
  void End(void (PracticeSession::*report)());
  void Halt();
  void ShowMark(std::optional<VerseMark> mark);

  AudioOutput& output_;
  std::shared_ptr<const PcmClip> recitation_;
  PracticePlan plan_;
  State state_ = State::Stopped;
  std::size_t step_ = 0;
  int pass_ = 0;
  // While a clip plays, the recording's sample it began with; while paused, the first not heard.
  std::size_t from_ = 0;
  std::size_t runLast_ = 0;                  // the last step the playing clip holds
  bool stepHeard_ = false;                   // whether the current recital has been heard to begin
  std::chrono::milliseconds silenceLeft_{};  // a turn's or a gap's, when its timer is not running
  QTimer silence_;
  // The output's breath before a single repeated recital comes again after a resumed rest of it.
  bool breath_ = false;
  QTimer heardCheck_;
  bool outputBusy_ = false;  // a clip of ours plays and its end is not yet reported
  // Counts every change of course; a report or a step begun under an older count is dropped.
  std::uint64_t course_ = 0;
  std::optional<VerseMark> mark_;
};

}  // namespace nadrasil
