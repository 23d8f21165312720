// SPDX-License-Identifier: GPL-3.0-or-later
// A practice session against the fake output, on a made-up recitation whose samples are numbered
// from 1 (sample i holds i + 1), so that each clip played shows which span it was cut from.
#include "learning/practice_session.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <string>
#include <vector>

#include "tests/support/counting_clip.h"
#include "tests/support/fake_audio_output.h"

namespace nadrasil {
namespace {

using namespace std::chrono_literals;
using testing::FakeAudioOutput;
using Samples = std::vector<std::int16_t>;
using Events = std::vector<std::string>;
using State = PracticeSession::State;
using Request = FakeAudioOutput::Request;

constexpr auto Recitation = testing::CountingRecitation;
constexpr auto Range = testing::CountingRange;

// A recital whose hearing is of no account here.
ReciteStep Recital(std::size_t first, std::size_t last, int row, double speed = 1.0) {
  return {first, last, row, speed, {}};
}

// Two hearings of the first verse's span, the first with a turn and a gap after it, the second
// slowed; then the second verse.
const PracticePlan TwoVerses{{
    ReciteStep{100, 199, 1, 1.0, {1, 2}},
    TurnStep{1, 20ms, {1, 2}},
    GapStep{10ms},
    ReciteStep{100, 199, 1, 0.75, {2, 2}},
    ReciteStep{300, 349, 2, 1.0, {1, 1}},
}};

// Each test gets a fresh fixture. output_ is declared before session_, so it is built first and
// destroyed last, and the session built on it never outlives it.
class PracticeSessionTest : public ::testing::Test {
 protected:
  // The logger is wired only to the fixture's own session; tests that build a local session call
  // Log on it themselves.
  PracticeSessionTest() { Log(*session_); }

  // Every report of the session, in order, as words.
  void Log(PracticeSession& session) {
    QObject::connect(&session, &PracticeSession::stepStarted, [this](std::size_t step) {
      events_.push_back("step " + std::to_string(step));
    });
    QObject::connect(&session, &PracticeSession::markChanged, [this](std::optional<VerseMark> m) {
      // A mark in the learner's turn logs as "turn N", any other phase as "row N", and a cleared
      // mark as "no mark".
      events_.push_back(!m                                     ? "no mark"
                        : m->phase == VersePhase::LearnersTurn ? "turn " + std::to_string(m->row)
                                                               : "row " + std::to_string(m->row));
    });
    QObject::connect(&session, &PracticeSession::heard, [this](std::size_t step) {
      events_.push_back("heard " + std::to_string(step));
    });
    QObject::connect(&session, &PracticeSession::playing, [this] { events_.push_back("playing"); });
    QObject::connect(&session, &PracticeSession::paused, [this] { events_.push_back("paused"); });
    QObject::connect(&session, &PracticeSession::stopped, [this] { events_.push_back("stopped"); });
    QObject::connect(&session, &PracticeSession::finished,
                     [this] { events_.push_back("finished"); });
    QObject::connect(&session, &PracticeSession::failed, [this] { events_.push_back("failed"); });
  }

  // Returns the reports so far and empties the log, so each expectation sees only what came since
  // the previous take.
  Events TakeEvents() { return std::exchange(events_, {}); }

  // Spins the event loop for up to 5 s, so timer-driven turns and gaps can run, until at least
  // count clips have been handed to the output.
  bool WaitForPlays(std::size_t count) {
    return QTest::qWaitFor([&] { return output_.Played().size() >= count; }, 5000);
  }

  // The listener hears the playing clip's `sample` now; true once the session has seen it.
  bool Hear(std::size_t sample) {
    // sample counts within the playing clip, not the recitation: Hear(30) on the clip cut from
    // sample 100 gives Position 130.
    output_.SetPlayedPosition(sample);
    const std::size_t before = events_.size();
    // Succeeds on any new report, not a particular one; callers check which with TakeEvents.
    return QTest::qWaitFor([&] { return events_.size() > before; }, 5000);
  }

  // Index is the order of play requests; at() throws if fewer clips were played.
  Samples PlayedSamples(std::size_t play) const { return output_.Played().at(play)->samples; }

  FakeAudioOutput output_;
  std::unique_ptr<PracticeSession> session_ = std::make_unique<PracticeSession>(output_);
  // 1000 samples, holding the values 1..1000.
  const std::shared_ptr<const PcmClip> recitation_ = Recitation(1000);
  Events events_;
};

TEST_F(PracticeSessionTest, PlaysTheStepsInOrderEachRecitalUntilItsEndIsReported) {
  session_->Start(recitation_, TwoVerses);
  // Start reports at once, before the event loop runs; the row mark waits until something is
  // heard.
  EXPECT_EQ(TakeEvents(), (Events{"playing", "step 0"})) << "a verse is marked once heard";
  ASSERT_EQ(output_.Played().size(), 1u);
  // A recital over samples 100..199 plays the values 101..200, hence Range(first + 1, last + 1)
  // throughout.
  EXPECT_EQ(PlayedSamples(0), Range(101, 200));
  // The first hearing uses default playback settings.
  EXPECT_EQ(output_.PlayedHow().back(), Playback{});
  EXPECT_EQ(session_->CurrentState(), State::Playing);
  ASSERT_TRUE(Hear(30));
  // 100, the span's first sample, plus the 30 heard.
  EXPECT_EQ(session_->Position(), 130u);
  EXPECT_EQ(TakeEvents(), (Events{"row 1", "heard 0"}));

  // Only the end report moves on: the recital's own length never does.
  QTest::qWait(50);
  EXPECT_EQ(session_->StepIndex(), 0u);
  // The end report is handled synchronously: the next step's reports are already logged without
  // waiting.
  output_.HearLastSample();
  EXPECT_EQ(TakeEvents(), (Events{"step 1", "turn 1"}));
  EXPECT_EQ(session_->Mark(), (VerseMark{1, VersePhase::LearnersTurn}));
  // A turn plays no clip, so there is no position.
  EXPECT_EQ(session_->Position(), std::nullopt);

  // The turn and the gap are silences, the turn's mark kept through the gap; then the slowed
  // hearing, ended before it was seen to begin: it is marked as it ends.
  ASSERT_TRUE(WaitForPlays(2));
  EXPECT_EQ(TakeEvents(), (Events{"step 2", "step 3"}));
  EXPECT_EQ(session_->Mark(), (VerseMark{1, VersePhase::LearnersTurn}));
  EXPECT_EQ(PlayedSamples(1), Range(101, 200));
  // The speed goes to the output as a setting; the samples handed over are the unslowed ones.
  EXPECT_EQ(output_.PlayedHow().back(), Playback{.speed = 0.75});
  output_.HearLastSample();
  // The next recital was played within the end report, without a wait.
  ASSERT_EQ(output_.Played().size(), 3u);
  EXPECT_EQ(PlayedSamples(2), Range(301, 350));
  output_.HearLastSample();
  EXPECT_EQ(TakeEvents(),
            (Events{"row 1", "heard 3", "step 4", "row 2", "heard 4", "no mark", "finished"}));
  EXPECT_EQ(session_->CurrentState(), State::Stopped);
  EXPECT_EQ(session_->CurrentStep(), nullptr);
  // A plan ending on its own sends the output no Stop.
  EXPECT_EQ(output_.Requests().back(), Request::Play) << "nothing to stop";
}

TEST_F(PracticeSessionTest, RecitalsThatFollowOnArePlayedAsOneClipMarkedAsHeard) {
  session_->Start(recitation_, {{Recital(100, 199, 1), Recital(200, 299, 2), Recital(300, 349, 3),
                                 TurnStep{3, 20ms, {}}}});
  ASSERT_EQ(output_.Played().size(), 1u);
  // Spans 100..199, 200..299 and 300..349 adjoin, so they go out as one clip of 250 samples,
  // 101..350.
  EXPECT_EQ(PlayedSamples(0), Range(101, 350));
  ASSERT_TRUE(Hear(10));
  // 150 into the clip is sample 250, inside the second verse's 200..299, so step 1 begins.
  ASSERT_TRUE(Hear(150));
  EXPECT_EQ(TakeEvents(),
            (Events{"playing", "step 0", "row 1", "heard 0", "step 1", "row 2", "heard 1"}));
  EXPECT_EQ(session_->Position(), 250u);

  // Paused in the second verse, the rest of the stretch is one clip again.
  session_->Pause();
  session_->Resume();
  ASSERT_EQ(output_.Played().size(), 2u);
  // Resumed at sample 250, the clip runs to the stretch's end at 349.
  EXPECT_EQ(PlayedSamples(1), Range(251, 350));
  // 250 + 60 = 310 falls in the third verse's 300..349.
  ASSERT_TRUE(Hear(60));
  EXPECT_EQ(TakeEvents(), (Events{"paused", "playing", "step 2", "row 3", "heard 2"}));
  output_.HearLastSample();
  EXPECT_EQ(TakeEvents(), (Events{"step 3", "turn 3"}));

  // A stretch ending before a verse was seen to begin still reports it, in order.
  session_->Start(recitation_, {{Recital(100, 199, 1), Recital(200, 299, 2)}});
  // Drops the new plan's start reports so only those of its end are checked.
  TakeEvents();
  output_.HearLastSample();
  EXPECT_EQ(TakeEvents(),
            (Events{"row 1", "heard 0", "step 1", "row 2", "heard 1", "no mark", "finished"}));
}

TEST_F(PracticeSessionTest, PauseHoldsTheSampleHeardAndResumePlaysTheRestFromIt) {
  session_->Start(recitation_, {{Recital(100, 199, 1, 0.75), Recital(300, 349, 2)}});
  output_.SetPlayedPosition(40);
  // Only "playing" and "step 0" are dropped here; the reports for the position set above come
  // later, ahead of "paused".
  TakeEvents();

  session_->Pause();
  // Pausing asks the output to stop the playing clip.
  EXPECT_EQ(output_.Requests().back(), Request::Stop);
  EXPECT_EQ(session_->CurrentState(), State::Paused);
  // 100 + 40.
  EXPECT_EQ(session_->Position(), 140u);
  EXPECT_EQ(session_->Mark(), (VerseMark{1, VersePhase::Recited})) << "the verse stays marked";
  session_->Pause();
  // Still just Play and Stop.
  EXPECT_EQ(output_.Requests().size(), 2u) << "a second pause does nothing";

  session_->Resume();
  ASSERT_EQ(output_.Played().size(), 2u);
  // The rest of the verse from the held sample 140; the speed of 0.75 carries over.
  EXPECT_EQ(PlayedSamples(1), Range(141, 200));
  EXPECT_EQ(output_.PlayedHow().back(), Playback{.speed = 0.75});
  output_.SetPlayedPosition(10);  // in the resumed clip's own samples
  // 140 + 10.
  EXPECT_EQ(session_->Position(), 150u);

  session_->Pause();
  session_->Resume();
  EXPECT_EQ(PlayedSamples(2), Range(151, 200));
  // Paused again before anything of it was heard: it resumes from the same sample.
  session_->Pause();
  session_->Resume();
  EXPECT_EQ(PlayedSamples(3), Range(151, 200));
  // The verse's row and hearing are reported once; pause and resume pairs add only their own
  // reports.
  EXPECT_EQ(TakeEvents(), (Events{"row 1", "heard 0", "paused", "playing", "paused", "playing",
                                  "paused", "playing"}));

  output_.HearLastSample();
  // The first recital's end plays the next recital straight away, but its row waits until it is
  // heard.
  ASSERT_EQ(output_.Played().size(), 5u);
  EXPECT_EQ(PlayedSamples(4), Range(301, 350));
  EXPECT_EQ(TakeEvents(), (Events{"step 1"}));
}

TEST_F(PracticeSessionTest, APausedSilenceKeepsTheTimeItHadLeft) {
  session_->Start(recitation_, {{TurnStep{1, 60s, {}}}});
  QTest::qWait(200);
  session_->Pause();
  const auto held = session_->SilenceLeft();
  ASSERT_TRUE(held);
  // At least 200 ms of the 60 s have gone.
  EXPECT_LE(*held, 59'800ms);
  QTest::qWait(200);
  EXPECT_EQ(session_->SilenceLeft(), held) << "no time passes while paused";
  session_->Resume();
  // Counting resumes from the held amount, never from the full length.
  EXPECT_LE(session_->SilenceLeft(), held);
  // A turn sends nothing to the output.
  EXPECT_TRUE(output_.Played().empty());
}

TEST_F(PracticeSessionTest, APausedTurnGoesOnOnlyOnceResumed) {
  session_->Start(recitation_, {{TurnStep{1, 30ms, {}}, Recital(300, 349, 2)}});
  session_->Pause();
  // Five times the turn's length, yet step 0 holds.
  QTest::qWait(150);
  EXPECT_EQ(session_->StepIndex(), 0u);
  EXPECT_TRUE(output_.Played().empty());
  session_->Resume();
  // Once resumed, the turn's remaining time runs out and the recital plays.
  ASSERT_TRUE(WaitForPlays(1));
  EXPECT_EQ(PlayedSamples(0), Range(301, 350));
}

TEST_F(PracticeSessionTest, StopAndFailureEndThePlan) {
  const struct {
    const char* name;
    bool inTheTurn;  // ended during the turn after the first recital, not during the recital
    // Ends the session in the way the case names.
    void (*end)(PracticeSession&, FakeAudioOutput&);
    Events reports;
    std::vector<FakeAudioOutput::Request> requests;  // of the output, from the start on
  } cases[] = {
      {"stopped",
       false,
       [](PracticeSession& s, FakeAudioOutput&) { s.Stop(); },
       {"no mark", "stopped"},
       {Request::Play, Request::Stop}},
      {"stopped in a turn",
       true,
       [](PracticeSession& s, FakeAudioOutput&) { s.Stop(); },
       {"no mark", "stopped"},
       {Request::Play}},
      {"the sound output failed",
       false,
       [](PracticeSession&, FakeAudioOutput& output) { output.FailPlayingClip(); },
       {"no mark", "failed"},
       {Request::Play}},
  };
  // Each case gets its own output and session, logged into the fixture's shared events_.
  for (const auto& c : cases) {
    FakeAudioOutput output;
    PracticeSession session(output);
    Log(session);
    session.Start(recitation_, TwoVerses);
    if (c.inTheTurn) {
      // The first recital ends and the 20 ms turn begins, with no clip playing, so Stop has
      // nothing to ask the output to stop.
      output.HearLastSample();
    } else {
      output.SetPlayedPosition(5);
      // Waits for the verse to be marked, so every case starts from a mark that ending must clear.
      ASSERT_TRUE(QTest::qWaitFor([&] { return session.Mark().has_value(); }, 5000)) << c.name;
    }
    TakeEvents();
    c.end(session, output);
    EXPECT_EQ(TakeEvents(), c.reports) << c.name;
    EXPECT_EQ(session.CurrentState(), State::Stopped) << c.name;
    EXPECT_EQ(session.Mark(), std::nullopt) << c.name;
    // A second Stop on a stopped session reports nothing.
    session.Stop();
    EXPECT_TRUE(TakeEvents().empty()) << c.name << ": a stopped session stops no more";
    // By now the turn's and the gap's timers would have fired had the plan still run.
    QTest::qWait(100);  // longer than the turn and the gap
    EXPECT_EQ(output.Requests(), c.requests) << c.name;
    EXPECT_TRUE(TakeEvents().empty()) << c.name;
  }
}

TEST_F(PracticeSessionTest, LateEndReportsAreIgnored) {
  const PracticePlan plan{{Recital(100, 199, 1), Recital(300, 349, 2)}};
  const struct {
    const char* name;
    void (*after)(PracticeSession&, const std::shared_ptr<const PcmClip>&, const PracticePlan&);
    State state;
    std::size_t plays;
  } cases[] = {
      {"after Stop", [](auto& s, auto&, auto&) { s.Stop(); }, State::Stopped, 1},
      {"after Pause", [](auto& s, auto&, auto&) { s.Pause(); }, State::Paused, 1},
      {"after the plan started again", [](auto& s, auto& r, auto& p) { s.Start(r, p); },
       State::Playing, 2},
  };
  for (const auto& c : cases) {
    FakeAudioOutput output;
    PracticeSession session(output);
    session.Start(recitation_, plan);
    c.after(session, recitation_, plan);
    // front() is the handler for the first clip played, called after the session has moved on from
    // it.
    output.EndHandlers().front()();
    EXPECT_EQ(session.CurrentState(), c.state) << c.name;
    EXPECT_EQ(session.StepIndex(), 0u) << c.name;
    // Only the restarted plan adds a play; the stale report adds none.
    EXPECT_EQ(output.Played().size(), c.plays) << c.name;
  }
}

TEST_F(PracticeSessionTest, EndsItsClipWhenDestroyedAndIgnoresReportsAfter) {
  session_->Start(recitation_, TwoVerses);
  session_.reset();
  // Destruction stops the clip it had started.
  EXPECT_EQ(output_.Requests().back(), Request::Stop);
  output_.EndHandlers().front()();  // must not reach the session that is gone
}

TEST_F(PracticeSessionTest, StartingAnotherPlanEndsThisOneWithoutAReport) {
  session_->Start(recitation_, TwoVerses);
  TakeEvents();
  session_->Start(recitation_, {{Recital(300, 349, 2)}});
  EXPECT_EQ(TakeEvents(), (Events{"playing", "step 0"}));
  // The second play belongs to the new plan; no "stopped" or "finished" was reported for the old
  // one.
  EXPECT_EQ(PlayedSamples(1), Range(301, 350));
  ASSERT_TRUE(Hear(0));
  session_->Start(recitation_, {{Recital(100, 199, 1)}});
  // The old plan's mark is cleared before the new plan's start reports.
  EXPECT_EQ(TakeEvents(), (Events{"row 2", "heard 0", "no mark", "playing", "step 0"}))
      << "the mark of the plan before goes";
}

TEST_F(PracticeSessionTest, ARepeatingPlanComesRoundAgainUntilStopped) {
  // The second member marks the plan as repeating: a recital, then a 10 ms gap, over and over.
  session_->Start(recitation_, {{Recital(300, 349, 2), GapStep{10ms}}, true});
  output_.HearLastSample();
  ASSERT_TRUE(WaitForPlays(2));
  output_.HearLastSample();
  ASSERT_TRUE(WaitForPlays(3));
  EXPECT_EQ(PlayedSamples(2), Range(301, 350));
  // The third pass has begun.
  EXPECT_EQ(session_->Pass(), 3);
  // Later hearings repeat "heard 0" but not "row 2", since the mark never changed.
  EXPECT_EQ(TakeEvents(), (Events{"playing", "step 0", "row 2", "heard 0", "step 1", "step 0",
                                  "heard 0", "step 1", "step 0"}))
      << "a verse heard again keeps its mark";
  session_->Stop();
  EXPECT_EQ(TakeEvents(), (Events{"no mark", "stopped"}));
}

TEST_F(PracticeSessionTest, ASingleRepeatedRecitalIsTheOutputsToRepeatOnlyWhole) {
  // A plan of one repeated recital is sent as one clip with repeat set, not replayed step by step.
  session_->Start(recitation_, {{Recital(300, 349, 2)}, true});
  ASSERT_EQ(output_.Played().size(), 1u);
  EXPECT_EQ(output_.PlayedHow().back(), Playback{.repeat = true});
  EXPECT_EQ(PlayedSamples(0), Range(301, 350));

  // Paused in a hearing, its rest is heard once; the output's breath, then it repeats whole.
  output_.SetPlayedPosition(20);
  session_->Pause();
  session_->Resume();
  ASSERT_EQ(output_.Played().size(), 2u);
  // Paused at 20, the rest is samples 320..349, sent once without repeat.
  EXPECT_EQ(PlayedSamples(1), Range(321, 350));
  EXPECT_EQ(output_.PlayedHow().back(), Playback{});
  output_.HearLastSample();
  // No play follows the end at once; the session waits out a breath first.
  EXPECT_EQ(output_.Played().size(), 2u);
  const auto breath = session_->SilenceLeft();
  ASSERT_TRUE(breath);
  EXPECT_GT(*breath, 400ms);
  EXPECT_LE(*breath, 500ms);
  // The verse stays marked through the breath.
  EXPECT_EQ(session_->Mark(), (VerseMark{2, VersePhase::Recited}));
  ASSERT_TRUE(WaitForPlays(3));
  EXPECT_EQ(PlayedSamples(2), Range(301, 350));
  EXPECT_EQ(output_.PlayedHow().back(), Playback{.repeat = true});
  // The whole repeating clip counts as the second pass.
  EXPECT_EQ(session_->Pass(), 2);
}

TEST_F(PracticeSessionTest, AnEmptyPlanFinishesAtOnce) {
  session_->Start(recitation_, {});
  // Nothing plays, so there is no "playing" report.
  EXPECT_EQ(TakeEvents(), (Events{"finished"}));
  EXPECT_TRUE(output_.Played().empty());
}

TEST_F(PracticeSessionTest, ASpanTheRecordingDoesNotReachPassesWithoutAPlay) {
  // A recording of only 320 samples: the first span is cut short and the second lies wholly past
  // its end.
  session_->Start(Recitation(320), {{Recital(300, 349, 2), Recital(400, 449, 3)}});
  ASSERT_EQ(output_.Played().size(), 1u);
  // Samples 300..319, the values 301..320.
  EXPECT_EQ(PlayedSamples(0), Range(301, 320)) << "cut at the recording's end";
  output_.HearLastSample();
  // Finishing may come only through the event loop, hence the wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return session_->CurrentState() == State::Stopped; }, 5000));
  EXPECT_EQ(output_.Played().size(), 1u);
  EXPECT_EQ(TakeEvents().back(), "finished");
}

}  // namespace
}  // namespace nadrasil

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Qt's signals, timers and QTest's waits need an application object, so it is made before the
  // tests run.
  QCoreApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
