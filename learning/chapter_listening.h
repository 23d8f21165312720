// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "audio/audio_input.h"
#include "learning/chapter_practice.h"
#include "learning/recitation_follower.h"
#include "learning/recitation_reference.h"
#include "learning/verse_mark.h"

namespace nadrasil {

// How each verse of a recital to the program went.
enum class VerseOutcome { NotReached, Clean, Prompted };

struct VerseTally {
  VerseOutcome outcome = VerseOutcome::NotReached;
  int prompts = 0;

  bool operator==(const VerseTally&) const = default;
};

// The verses from the first one listened for to the chapter's last, in order.
struct ListeningSummary {
  std::size_t firstVerse = 0;
  std::vector<VerseTally> verses;

  bool operator==(const ListeningSummary&) const = default;
};

// Why the program stopped listening and the learner tests themselves instead.
enum class ListeningTrouble {
  NoMicrophone,    // the capture could not start: no sound server, no source, or only a monitor
  OnlySilence,     // no voice at all came from the source for SilenceLimitSeconds
  MicrophoneLost,  // the source went away while listening
  NoRecitation,    // the reciter's recording, to follow the learner by, cannot be decoded
};

// Recite to me: the learner recites a chapter's verses from memory, hidden, and the program
// follows the voice against the reciter's recording of them, as a teacher listens. One per chapter
// window, beside its ChapterPractice, whose cover it reveals and whose session plays the prompts.
//
// The microphone is open only from Start until the mode ends (the last verse recited, Stop, the
// practice asked for anything else or stopped, a trouble, or this object's end), and what it
// hears goes to the follower only: nothing is kept beyond the follower's own state, nothing is
// written or sent.
//
// Reports: listeningChanged as the microphone opens and closes; markChanged as the learner is
// heard reciting a verse (the band) or stops; prompted as a prompt begins to play; troubled with
// the reason when listening gives way to testing oneself; finished with the tallies whenever the
// mode ends, trouble or not.
class ChapterListening : public QObject {
  Q_OBJECT

 public:
  // A muted microphone, or one that is not the one the learner speaks into, gives blocks of
  // silence or steady noise as readily as a live one; only the sound tells them apart. A learner
  // asked to recite begins within a few seconds, and may take a few more to collect themselves:
  // ten seconds with no voice at all is longer than that, and short enough that a learner with a
  // dead microphone is not left waiting.
  static constexpr int SilenceLimitSeconds = 10;
  // After a slip (a skipped verse, a verse from elsewhere, a half-line said twice) the learner may
  // catch it themselves; a teacher lets them, briefly, before prompting.
  static constexpr double SlipGraceSeconds = 1.5;
  // A prompt gives the next words: this long at most, and to the end of their half-line.
  static constexpr double PromptSeconds = 2.0;
  // The room's echo of the prompt, still heard once the speaker has played its last sample.
  static constexpr double EchoSeconds = 0.3;
  // A learner still silent this long after a prompt, their place unmoved, is given the words
  // after it: the follower's own stall, which tells only the first silence.
  static constexpr double StallSeconds = double(RecitationFollower::StallFrames) / FramesPerSecond;

  // A source that gives nothing at all for `quietSourceLimit` is as good as silent, or lost once
  // it had given something: a stalled capture is not told by any sound.
  ChapterListening(
      ChapterPractice& practice, AudioInput& input, QObject* parent,
      std::chrono::milliseconds quietSourceLimit = std::chrono::seconds(SilenceLimitSeconds));
  // Closes the microphone.
  ~ChapterListening() override;

  // Hides the verses from `firstVerse` on and listens to the learner reciting them.
  void Start(std::size_t firstVerse);
  // Ends the mode: the microphone closes and the summary is told.
  void Stop();

  bool Listening() const { return listening_; }
  // Whether the learner's voice goes to the follower yet: the reciter's reference is made on the
  // first Start, and what is heard until then waits for it.
  bool Following() const { return follower_ != nullptr; }
  // Whether a prompt plays, during which the microphone is not listened to.
  bool Prompting() const { return prompting_; }
  const ListeningSummary& Summary() const { return summary_; }

 signals:
  void listeningChanged(bool listening);
  void markChanged(std::optional<nadrasil::VerseMark> mark);
  void prompted(std::size_t verse);
  void troubled(nadrasil::ListeningTrouble trouble);
  void finished(const nadrasil::ListeningSummary& summary);

 private:
  void OnRecitationReady();
  void BeginFollowing();
  void OnBlock(const AudioInput::Block& block);
  void OnFailure();
  void Hear(std::span<const std::int16_t> samples);
  void HearForVoice(std::span<const std::int16_t> samples);
  void Handle(const FollowEvent& event);
  void RevealHalves(std::size_t samples);
  void MovedOn();
  void MarkSlip(std::size_t verse);
  void Prompt(std::size_t verse, std::optional<std::uint32_t> fromSample);
  void OnPromptEnded();
  void Fail(ListeningTrouble trouble);
  void End();
  template <typename Ask>
  void AskPracticeItself(Ask ask);
  std::size_t FirstNotRecited() const;
  std::optional<std::size_t> SecondHalfFrame(std::size_t verse) const;
  std::optional<std::uint32_t> SecondHalfSample(std::size_t verse) const;
  std::optional<std::uint32_t> SecondHalfIfBegun(std::size_t verse) const;
  std::optional<std::uint32_t> FirstHalfEndSample(std::size_t verse) const;

  ChapterPractice& practice_;
  AudioInput& input_;

  std::shared_ptr<const RecitationReference> reference_;  // made on the first Start, kept
  bool makingReference_ = false;
  std::unique_ptr<RecitationFollower> follower_;

  bool listening_ = false;
  bool awaitingRecitation_ = false;
  bool ending_ = false;  // the mode's own stopping of the practice is no request to end it
  std::size_t first_ = 0;
  std::optional<int> current_;             // the verse the learner is heard reciting
  std::optional<std::uint64_t> progress_;  // how far the learner has come in the reciter's samples
  ListeningSummary summary_;
  std::vector<bool> recited_;  // each verse of the chapter, heard whole

  std::vector<std::int16_t> waiting_;  // heard before the follower was ready
  std::uint64_t heard_ = 0;            // samples the source gave, holes included
  bool blockCame_ = false;
  QTimer quietSource_;  // runs while listening, from the last block given
  bool voiceHeard_ = false;
  std::unique_ptr<SpectrumFramer> framer_;
  std::unique_ptr<VoiceActivity> activity_;

  bool prompting_ = false;
  std::uint64_t deafUntil_ = 0;  // the echo of the last prompt: samples ignored until this one
  std::optional<std::uint64_t> waitingSince_;  // the last prompt's end, while nothing came after
  struct LastPrompt {
    std::size_t verse;
    std::uint32_t next;  // the recitation's sample after it
  };
  std::optional<LastPrompt> lastPrompt_;
  struct PendingPrompt {
    std::size_t verse;
    std::optional<std::uint32_t> from;
    std::uint64_t due;  // in samples heard
    bool forgivenOnMovingOn;
  };
  std::optional<PendingPrompt> pending_;
};

}  // namespace nadrasil
