// SPDX-License-Identifier: GPL-3.0-or-later
// Which reports of a Play reach its handlers, whatever the output.
#include "audio/play_reports.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace nadrasil {
namespace {

// What reached the handlers of two Plays, the first and the one after it.
struct Heard {
  // Aggregate order matters: the cases' braces such as {0, 1, 0, 0} fill firstFailures, firstEnds,
  // secondFailures, secondEnds in that order.
  int firstFailures = 0;
  int firstEnds = 0;
  int secondFailures = 0;
  int secondEnds = 0;
  // The defaulted comparison lets EXPECT_EQ compare all four counts at once.
  bool operator==(const Heard&) const = default;
};

// Lets googletest print a mismatch as readable counts instead of raw bytes.
void PrintTo(const Heard& heard, std::ostream* out) {
  *out << "first: " << heard.firstFailures << " failures, " << heard.firstEnds
       << " ends; second: " << heard.secondFailures << " failures, " << heard.secondEnds << " ends";
}

// A sound thread's reports and the user-interface thread's own calls, in the order they happen;
// what is posted runs only when the case says so.
struct World {
  // Declared before `reports`, so it exists when the lambda that fills it is built, and outlives
  // the PlayReports that posts into it.
  std::vector<std::function<void()>> posted;
  // Posting only queues the work, so each case decides when the user-interface side runs it and
  // can cancel, replay or destroy in between.
  std::unique_ptr<PlayReports> reports =
      std::make_unique<PlayReports>([this](std::function<void()> run) { posted.push_back(run); });
  Heard heard;
  // Tokens returned by Begin; each report names the Play it belongs to by one of these.
  std::uint64_t first = 0;
  std::uint64_t second = 0;

  void PlayFirst() {
    first = reports->Begin([this] { ++heard.firstFailures; }, [this] { ++heard.firstEnds; });
  }
  void PlaySecond() {
    second = reports->Begin([this] { ++heard.secondFailures; }, [this] { ++heard.secondEnds; });
  }
  // The queue is emptied before running, so anything a handler posts while running waits for the
  // next call.
  void RunPosted() {
    for (auto& run : std::exchange(posted, {})) run();
  }
};

struct Case {
  std::string name;
  std::function<void(World&)> steps;
  Heard expected;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class PlayReportsTest : public ::testing::TestWithParam<Case> {};

// The first Play always begins before the steps, so every case can report against `w.first`.
TEST_P(PlayReportsTest, PassesOnOnlyTheFirstReportOfTheLatestPlay) {
  World world;
  world.PlayFirst();
  GetParam().steps(world);
  // Runs whatever the steps left queued, after all of them, so reports race against later calls
  // such as Cancel or a second Begin.
  world.RunPosted();
  EXPECT_EQ(world.heard, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayReportsTest,
    ::testing::Values(
        Case{"End", [](World& w) { w.reports->PostEnd(w.first); }, {0, 1, 0, 0}},
        Case{"Failure", [](World& w) { w.reports->PostFailure(w.first); }, {1, 0, 0, 0}},
        Case{"EndTwice",
             [](World& w) {
               w.reports->PostEnd(w.first);
               w.reports->PostEnd(w.first);
             },
             {0, 1, 0, 0}},
        Case{"FailureThenEnd",
             [](World& w) {
               w.reports->PostFailure(w.first);
               w.reports->PostEnd(w.first);
             },
             {1, 0, 0, 0}},
        Case{"EndRunThenFailure",
             [](World& w) {
               w.reports->PostEnd(w.first);
               w.RunPosted();
               w.reports->PostFailure(w.first);
             },
             {0, 1, 0, 0}},
        Case{"PostedBeforeTheNextPlay",
             [](World& w) {
               w.reports->PostEnd(w.first);
               w.reports->PostFailure(w.first);
               w.PlaySecond();
             },
             {0, 0, 0, 0}},
        Case{"OfTheOldPlayAfterTheNextOne",
             [](World& w) {
               // Once the second Play has begun, the first one's failure is dropped and only the
               // second's end counts: {0, 0, 0, 1}.
               w.PlaySecond();
               w.reports->PostFailure(w.first);
               w.reports->PostEnd(w.second);
             },
             {0, 0, 0, 1}},
        Case{"AfterStop",
             [](World& w) {
               w.reports->Cancel();
               w.reports->PostEnd(w.first);
               w.reports->PostFailure(w.first);
             },
             {0, 0, 0, 0}},
        Case{"PostedBeforeStop",
             [](World& w) {
               w.reports->PostEnd(w.first);
               w.reports->Cancel();
             },
             {0, 0, 0, 0}},
        Case{"OutputGoneBeforeItRuns",
             [](World& w) {
               w.reports->PostEnd(w.first);
               // Queued work then runs after the PlayReports is gone, and is expected to reach no
               // handler.
               w.reports.reset();
             },
             {0, 0, 0, 0}}),
    [](const auto& info) { return info.param.name; });

// A handler may play again at once; the new Play's reports are its own.
TEST(PlayReportsReentryTest, AHandlerThatPlaysAgainGetsTheNewPlaysReports) {
  World world;
  world.first = world.reports->Begin([] {},
                                     [&world] {
                                       ++world.heard.firstEnds;
                                       // Begins the second Play from inside a handler while
                                       // RunPosted is still running.
                                       world.PlaySecond();
                                     });
  world.reports->PostEnd(world.first);
  world.RunPosted();
  // Posted only after the second Play has begun, so the second RunPosted delivers it to that
  // Play's end handler.
  world.reports->PostEnd(world.second);
  world.RunPosted();
  EXPECT_EQ(world.heard, (Heard{0, 1, 0, 1}));
}

}  // namespace
}  // namespace nadrasil
