// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning/chapter_practice.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "learning/off_thread.h"

namespace nadrasil {

ChapterPractice::ChapterPractice(std::vector<VerseLine> verses, Recording recording,
                                 AudioOutput& output, QObject* parent, ClipDecoder decode)
    : QObject(parent),
      recording_(std::move(recording)),
      decode_(std::move(decode)),
      verses_(std::move(verses)),
      session_(output, this),
      cover_(verses_.size(), this) {
  connect(&session_, &PracticeSession::stepStarted, this, &ChapterPractice::OnStepStarted);
  connect(&session_, &PracticeSession::heard, this, &ChapterPractice::OnHeard);
  connect(&session_, &PracticeSession::failed, this, &ChapterPractice::cannotPlay);
  // Every way the session ends, failing included, clears what the practice was doing and the
  // hearing shown.
  for (auto end : {&PracticeSession::stopped, &PracticeSession::finished, &PracticeSession::failed})
    connect(&session_, end, this, [this] {
      wholeClip_ = inPassage_ = testing_ = false;
      if (std::exchange(hearing_, std::nullopt)) emit hearingChanged(std::nullopt);
    });
  // Everything shown at the learner's word, the test is over.
  connect(&cover_, &VerseCover::versesChanged, this, [this](VerseCover::Change change) {
    // A test asked before the decoding is only a waiting request, with testing_ still false, yet
    // Play has already hidden its verses; revealing them all ends it too.
    const bool testWaits = whenDecoded_ && whenDecoded_->recital &&
                           whenDecoded_->recital->kind == RecitalKind::TestYourself;
    if (change == VerseCover::Change::AllRevealed && (testing_ || testWaits)) Stop();
  });
}

// A decoding still running finishes on its own; its result is dropped with the watcher.
ChapterPractice::~ChapterPractice() = default;

// Testing oneself hides the verses at once, before the recitation is decoded.
void ChapterPractice::Play(const Recital& recital) {
  if (recital.kind == RecitalKind::TestYourself) cover_.HideFrom(recital.verse);
  Ask({recital, std::nullopt});
}

void ChapterPractice::Practise(const PracticeChoice& choice) { Ask({std::nullopt, choice}); }

void ChapterPractice::PauseOrResume() {
  switch (session_.CurrentState()) {
    case PracticeSession::State::Playing:
      return session_.Pause();
    case PracticeSession::State::Paused:
      return session_.Resume();
    case PracticeSession::State::Stopped:
      // From a stop, the default recital plays, going through Play and so through Ask like any
      // other request.
      return Play({});
  }
}

// Drops any request still waiting for the decoding, so that OnDecoded finds nothing to begin once
// the clip arrives.
void ChapterPractice::Stop() {
  whenDecoded_.reset();
  session_.Stop();
  emit stopAsked();
}

// Answers at once when the clip is decoded or its decoding has already failed; otherwise
// readyWanted_ makes OnDecoded answer. Once decoding has failed, neither this nor Ask decodes
// again, so cannotPlay comes straight back.
void ChapterPractice::PrepareRecitation() {
  if (clip_) return emit recitationReady();
  if (decodingFailed_) return emit cannotPlay();
  readyWanted_ = true;
  StartDecoding();
}

// The span is cut to the clip: with 1000 samples, {900, 1500} plays 900 to 999, and a span from
// 1000 on plays nothing and leaves what plays alone.
void ChapterPractice::PlaySpan(SampleSpan span, int row) {
  if (!clip_ || span.first >= clip_->samples.size()) return;
  span.last = std::min(span.last, clip_->samples.size() - 1);
  wholeClip_ = inPassage_ = testing_ = false;
  if (std::exchange(hearing_, std::nullopt)) emit hearingChanged(std::nullopt);
  PracticePlan plan;
  plan.steps.push_back(ReciteStep{span.first, span.last, row, 1.0, {}, true});
  session_.Start(clip_, std::move(plan));
}

std::optional<std::size_t> ChapterPractice::VerseOfRow(int row) const {
  for (std::size_t i = 0; i < verses_.size(); ++i)
    if (verses_[i].row == row) return i;
  return std::nullopt;
}

// asked goes out before anything plays; a listener that ends its own mode on it must mark its own
// requests to tell them apart.
void ChapterPractice::Ask(Request request) {
  emit asked();
  if (clip_) return Begin(request);
  // Stopped only here: with a clip, Begin keeps the old playback when the plan turns out empty.
  session_.Stop();  // what played before ends now, even while the recitation is decoded
  if (decodingFailed_) {
    emit cannotPlay();
  } else {
    // Only the latest request waits: one asked during the decoding replaces the one before it.
    whenDecoded_ = std::move(request);
    StartDecoding();
  }
}

void ChapterPractice::StartDecoding() {
  // One decoding at a time: a second call while one runs only relies on OnDecoded to serve
  // whatever request then waits.
  if (std::exchange(decoding_, true)) return;
  // Off the interface thread, so that even the longest clip never holds the window up.
  RunOffThread(
      *this,
      [riff = recording_(), decode = decode_] {
        // A decoder that throws gives a null clip, which OnDecoded counts as a failed decoding.
        try {
          return std::make_shared<const PcmClip>(decode(riff));
        } catch (const std::exception& error) {
          qWarning("The recitation cannot be decoded: %s", error.what());
          return std::shared_ptr<const PcmClip>();
        }
      },
      [this](std::shared_ptr<const PcmClip> clip) { OnDecoded(std::move(clip)); });
}

void ChapterPractice::OnDecoded(std::shared_ptr<const PcmClip> clip) {
  clip_ = std::move(clip);
  decodingFailed_ = !clip_;
  decoding_ = false;
  // A failure with a request waiting is told once, below, rather than here as well.
  if (std::exchange(readyWanted_, false)) {
    if (clip_)
      emit recitationReady();
    else if (!whenDecoded_)
      emit cannotPlay();
  }
  const std::optional<Request> request = std::exchange(whenDecoded_, std::nullopt);
  if (!request) return;
  if (clip_) {
    Begin(*request);
  } else {
    emit cannotPlay();
  }
}

void ChapterPractice::Begin(const Request& request) {
  // Only called with a clip decoded, since the chapter is measured against its length.
  const RecitedChapter chapter{verses_, clip_->samples.size()};
  PracticePlan plan = request.choice ? PlanPractice(*request.choice, chapter)
                                     : PlanRecital(*request.recital, chapter);
  // A verse the recording does not reach plays nothing, and leaves what plays alone.
  if (plan.steps.empty()) return;
  // The flags say which kind of request plays, read by OnHeard and OnStepStarted for the steps
  // that follow.
  wholeClip_ = request.recital && request.recital->kind == RecitalKind::WholeClip;
  inPassage_ = request.choice.has_value();
  testing_ = request.recital && request.recital->kind == RecitalKind::TestYourself;
  if (std::exchange(hearing_, std::nullopt)) emit hearingChanged(std::nullopt);
  session_.Start(clip_, std::move(plan));
}

void ChapterPractice::OnHeard(std::size_t index) {
  if (std::exchange(wholeClip_, false)) emit wholeRecitationHeard();
  if (!testing_) return;
  // The index is into the plan the session plays; only recited steps reveal, and only their verse
  // found by row.
  const auto* recital = std::get_if<ReciteStep>(&session_.Plan().steps[index]);
  if (!recital) return;
  if (const auto verse = VerseOfRow(recital->row)) cover_.RevealHeard(*verse);
}

void ChapterPractice::OnStepStarted(std::size_t index) {
  if (!inPassage_) return;
  std::optional<Hearing> hearing;
  const PracticeStep& step = session_.Plan().steps[index];
  if (const auto* recite = std::get_if<ReciteStep>(&step)) hearing = recite->hearing;
  if (const auto* turn = std::get_if<TurnStep>(&step)) hearing = turn->hearing;
  // A change only: steps that keep the same hearing emit nothing.
  if (!hearing || hearing == hearing_) return;
  hearing_ = hearing;
  emit hearingChanged(hearing);
}

}  // namespace nadrasil
