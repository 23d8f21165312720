// SPDX-License-Identifier: GPL-3.0-or-later
// Which reports of a capture reach its handlers, whatever the input.
#include "audio/capture_reports.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace nadrasil {
namespace {

// What reached the handlers of two Starts, the first and the one after it: each block by where it
// stands in its capture, and the failures.
struct Heard {
  // A block is recorded by its capturedBefore value. The defaulted == lets EXPECT_EQ compare
  // everything both captures heard in one go.
  std::vector<std::uint64_t> firstBlocks;
  int firstFailures = 0;
  std::vector<std::uint64_t> secondBlocks;
  int secondFailures = 0;
  bool operator==(const Heard&) const = default;
};

// GoogleTest uses this to print a Heard on a mismatch. For example, {{0, 3}, 1, {}, 0} prints
// "first: blocks at 0 3 and 1 failures; second: blocks at and 0 failures".
void PrintTo(const Heard& heard, std::ostream* out) {
  const auto list = [out](const std::vector<std::uint64_t>& blocks) {
    for (const std::uint64_t at : blocks) *out << at << " ";
  };
  *out << "first: blocks at ";
  list(heard.firstBlocks);
  *out << "and " << heard.firstFailures << " failures; second: blocks at ";
  list(heard.secondBlocks);
  *out << "and " << heard.secondFailures << " failures";
}

// A sound thread's reports and the user-interface thread's own calls, in the order they happen;
// what is posted runs only when the case says so.
struct World {
  // CaptureReports is given a poster that only queues the work here. The test therefore decides
  // when the interface-thread side runs, between any two sound-thread posts.
  std::vector<std::function<void()>> posted;
  // This is held by unique_ptr so a case can destroy it while closures it posted are still queued.
  std::unique_ptr<CaptureReports> reports = std::make_unique<CaptureReports>(
      [this](std::function<void()> run) { posted.push_back(std::move(run)); });
  Heard heard;
  // first and second are the tickets Begin returned. Blocks and failures name the capture they
  // belong to by these tickets.
  std::uint64_t first = 0;
  std::uint64_t second = 0;

  void StartFirst() {
    first = reports->Begin(
        [this](const AudioInput::Block& block) {
          heard.firstBlocks.push_back(block.capturedBefore);
        },
        [this] { ++heard.firstFailures; });
  }
  void StartSecond() {
    second = reports->Begin(
        [this](const AudioInput::Block& block) {
          heard.secondBlocks.push_back(block.capturedBefore);
        },
        [this] { ++heard.secondFailures; });
  }
  // Posts a block with capturedBefore set to at and three arbitrary samples under the given
  // ticket. Nothing reaches a handler until RunPosted.
  void Block(std::uint64_t ticket, std::uint64_t at) {
    reports->PostBlock(ticket, AudioInput::Block{at, {1, 2, 3}});
  }
  void RunPosted() {
    // posted is swapped out before running. Anything posted by a handler, such as a capture
    // started again, waits for the next RunPosted, and push_back never disturbs the vector being
    // iterated.
    for (auto& run : std::exchange(posted, {})) run();
  }
};

struct Case {
  std::string name;
  std::function<void(World&)> steps;
  Heard expected;
};

// Printing only the name keeps a failing parameter's report short.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class CaptureReportsTest : public ::testing::TestWithParam<Case> {};

// After its steps, each case runs whatever is still queued, so the expectation covers every report
// delivered by the end, not just those run mid-case.
TEST_P(CaptureReportsTest, PassesOnTheLatestCapturesBlocksInOrderUpToItsOneFailure) {
  World world;
  world.StartFirst();
  GetParam().steps(world);
  world.RunPosted();
  EXPECT_EQ(world.heard, GetParam().expected);
}

// Each case checks one rule. Blocks arrive in order across several runs. A capture gets at most
// one failure, and nothing after it. Cancel drops even reports already queued. Starting a new
// capture orphans the old one's reports, queued or not. Destroying the reports object leaves its
// queued closures delivering nothing.
INSTANTIATE_TEST_SUITE_P(Cases, CaptureReportsTest,
                         ::testing::Values(Case{"BlocksInOrder",
                                                [](World& w) {
                                                  w.Block(w.first, 0);
                                                  w.Block(w.first, 3);
                                                  w.RunPosted();
                                                  w.Block(w.first, 6);
                                                },
                                                {{0, 3, 6}, 0, {}, 0}},
                                           Case{"BlocksThenFailure",
                                                [](World& w) {
                                                  w.Block(w.first, 0);
                                                  w.Block(w.first, 3);
                                                  w.reports->PostFailure(w.first);
                                                },
                                                {{0, 3}, 1, {}, 0}},
                                           Case{"FailureTwice",
                                                [](World& w) {
                                                  w.reports->PostFailure(w.first);
                                                  w.RunPosted();
                                                  w.reports->PostFailure(w.first);
                                                },
                                                {{}, 1, {}, 0}},
                                           Case{"BlockAfterFailure",
                                                [](World& w) {
                                                  w.reports->PostFailure(w.first);
                                                  w.Block(w.first, 0);
                                                },
                                                {{}, 1, {}, 0}},
                                           Case{"PostedBeforeStop",
                                                [](World& w) {
                                                  w.Block(w.first, 0);
                                                  w.reports->PostFailure(w.first);
                                                  w.reports->Cancel();
                                                },
                                                {{}, 0, {}, 0}},
                                           Case{"AfterStop",
                                                [](World& w) {
                                                  w.Block(w.first, 0);
                                                  w.RunPosted();
                                                  w.reports->Cancel();
                                                  w.Block(w.first, 3);
                                                  w.reports->PostFailure(w.first);
                                                },
                                                {{0}, 0, {}, 0}},
                                           Case{"OfTheOldCaptureAfterTheNextOne",
                                                [](World& w) {
                                                  w.Block(w.first, 0);
                                                  w.StartSecond();
                                                  w.Block(w.first, 3);
                                                  w.reports->PostFailure(w.first);
                                                  w.Block(w.second, 0);
                                                },
                                                {{}, 0, {0}, 0}},
                                           Case{"InputGoneBeforeItRuns",
                                                [](World& w) {
                                                  w.Block(w.first, 0);
                                                  w.reports->PostFailure(w.first);
                                                  w.reports.reset();
                                                },
                                                {{}, 0, {}, 0}}),
                         [](const auto& info) { return info.param.name; });

// A block's handler may stop or start again at once; the blocks already on their way then belong
// to no capture, and the new capture's reports are its own.
TEST(CaptureReportsReentryTest, AHandlerThatStartsAgainGetsOnlyTheNewCapturesReports) {
  // This block handler starts a second capture from inside its own delivery.
  World world;
  world.first = world.reports->Begin(
      [&world](const AudioInput::Block& block) {
        world.heard.firstBlocks.push_back(block.capturedBefore);
        // Block 3 of the first capture is already queued when this runs, and after this call it
        // must be dropped.
        world.StartSecond();
      },
      [&world] { ++world.heard.firstFailures; });
  world.Block(world.first, 0);
  world.Block(world.first, 3);
  world.RunPosted();
  world.Block(world.second, 0);
  world.reports->PostFailure(world.second);
  world.RunPosted();
  // The first capture hears only block 0, and the second hears its own block and its one failure.
  EXPECT_EQ(world.heard, (Heard{{0}, 0, {0}, 1}));
}

}  // namespace
}  // namespace nadrasil
