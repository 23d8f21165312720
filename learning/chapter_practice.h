// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "audio/audio_output.h"
#include "content/recitation_clip.h"
#include "content/verse_table.h"
#include "learning/practice_plan.h"
#include "learning/practice_session.h"
#include "learning/recorded_span.h"
#include "learning/verse_cover.h"

namespace nadrasil {

// What the learner does with one chapter's recitation while its window is open: the verbs of the
// square, the verse rows and their menus, and a passage to practise, each played as a plan by one
// PracticeSession. The recitation is decoded on first use, off the user-interface thread, once;
// a verb asked for meanwhile plays when it is ready, the last one asked for only.
//
// Reports, besides the session's own: asked as each verb is asked for, before anything plays;
// cannotPlay when the recitation cannot be decoded or the
// sound output fails, wholeRecitationHeard once the speaker plays a whole-clip verb, and
// hearingChanged as a passage's hearings go by (none outside a passage).
//
// stopAsked as Stop is called, whatever plays; recitationReady once the recitation is decoded,
// when PrepareRecitation asked for it.
//
// It also holds what the learner hides of the chapter (Cover). Testing oneself from a verse hides
// it and the verses after it as it is asked for, and reveals each verse as its recital is heard.
class ChapterPractice : public QObject {
  Q_OBJECT

 public:
  // Turns a chapter's RIFF WAVE file into samples; runs off the user-interface thread.
  using ClipDecoder = std::function<PcmClip(Bytes)>;

  // Gives the chapter's RIFF WAVE file; asked once, on first use.
  using Recording = std::function<Bytes()>;

  // `verses` are the chapter's verse lines in row order, each with its span of the recording.
  ChapterPractice(std::vector<VerseLine> verses, Recording recording, AudioOutput& output,
                  QObject* parent, ClipDecoder decode = &DecodeClip);
  ~ChapterPractice() override;

  void Play(const Recital& recital);
  void Practise(const PracticeChoice& choice);
  // Space: pauses what plays, resumes what is paused, and at rest plays the whole recitation.
  void PauseOrResume();
  // Ends what plays or is paused, and forgets a verb that waits for decoding.
  void Stop();
  // Decodes the recitation if it is not yet, playing nothing: recitationReady follows, at once
  // when it is decoded already, or cannotPlay.
  void PrepareRecitation();
  // The decoded recitation; none before recitationReady.
  std::shared_ptr<const PcmClip> Recitation() const { return clip_; }
  // Plays `span` of the decoded recitation once, marking the verse of `row`, as a teacher's
  // prompt: not a verb the learner asked for, so `asked` is not told. Nothing before decoding.
  void PlaySpan(SampleSpan span, int row);

  const PracticeSession& Session() const { return session_; }
  VerseCover& Cover() { return cover_; }
  const VerseCover& Cover() const { return cover_; }
  const std::vector<VerseLine>& Verses() const { return verses_; }
  // The verse line shown on picture row `row`, as an index into Verses().
  std::optional<std::size_t> VerseOfRow(int row) const;

 signals:
  void asked();
  void stopAsked();
  void recitationReady();
  void cannotPlay();
  void wholeRecitationHeard();
  void hearingChanged(std::optional<nadrasil::Hearing> hearing);

 private:
  struct Request {
    std::optional<Recital> recital;
    std::optional<PracticeChoice> choice;
  };
  void Ask(Request request);
  void StartDecoding();
  void OnDecoded(std::shared_ptr<const PcmClip> clip);
  void Begin(const Request& request);
  void OnStepStarted(std::size_t index);
  void OnHeard(std::size_t index);

  Recording recording_;
  ClipDecoder decode_;
  std::vector<VerseLine> verses_;
  PracticeSession session_;
  VerseCover cover_;

  std::shared_ptr<const PcmClip> clip_;
  bool decoding_ = false;
  bool decodingFailed_ = false;
  std::optional<Request> whenDecoded_;
  bool readyWanted_ = false;  // recitationReady is to be told once decoded
  bool wholeClip_ = false;    // the plan playing is a whole-clip verb
  bool inPassage_ = false;    // the plan playing is a passage
  bool testing_ = false;      // the plan playing tests the learner: a verse heard is revealed
  std::optional<Hearing> hearing_;
};

}  // namespace nadrasil
