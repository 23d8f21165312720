// SPDX-License-Identifier: GPL-3.0-or-later
#include "chapter_window/centring.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "chapter_window/chapter_window.h"
#include "tests/support/fake_audio_input.h"
#include "tests/support/fake_audio_output.h"
#include "tests/support/modal_probe.h"

namespace nadrasil {
namespace {

struct CentringCase {
  QSize screen;
  QSize window;
  QPoint top_left;
};

class Centring : public ::testing::TestWithParam<CentringCase> {};

TEST_P(Centring, PutsTheOuterCornerHalfTheDifferenceIn) {
  const CentringCase& c = GetParam();
  EXPECT_EQ(CentredTopLeft(c.screen, c.window), c.top_left);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Centring,
    ::testing::Values(
        // Even differences land on whole pixels.
        CentringCase{{1024, 768}, {594, 466}, {215, 151}},
        CentringCase{{800, 800}, {584, 432}, {108, 184}},
        // Odd ones fall on half a pixel (7.5 twips), which goes left or up.
        CentringCase{{1024, 768}, {594, 465}, {215, 151}},
        CentringCase{{1024, 768}, {593, 465}, {215, 151}},
        CentringCase{{1025, 769}, {594, 466}, {215, 151}},
        // A window larger than the screen hangs over its edges; nothing pulls it back.
        CentringCase{{400, 300}, {584, 432}, {-92, -66}},
        CentringCase{{400, 300}, {583, 431}, {-92, -66}},
        CentringCase{{400, 300}, {585, 433}, {-93, -67}},
        // The largest screens still come out exact in single precision.
        CentringCase{{7680, 4320}, {594, 466}, {3543, 1927}}));

// The whole primary screen, as the offscreen platform gives it to this test run.
struct ScreenCase {
  QSize screen;
  int chapter;
  QPoint top_left;
};

TEST(CentringOnTheScreen, AChapterWindowOpensCentredOnThePrimaryScreen) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // The offscreen platform draws a two-pixel frame around every decorated window, so a window
  // of 584 x 432 is 588 x 436 outside.
  const ScreenCase cases[] = {
      {{800, 800}, 0, {106, 182}},   // 584 x 432
      {{800, 800}, 21, {106, 182}},  // 583 x 431: half pixels go left and up
      {{400, 300}, 2, {-94, -68}},   // larger than the screen
      {{400, 300}, 3, {-94, -68}},   // 584 x 431
  };
  bool any = false;
  for (const ScreenCase& c : cases) {
    if (c.screen != screen) continue;
    any = true;
    SCOPED_TRACE(c.chapter);
    const ContentStore store;
    testing::FakeAudioOutput output;
    testing::FakeAudioInput input;
    QWidget owner;
    owner.setGeometry(0, 0, 200, 100);  // far from the centre: the owner plays no part
    ChapterWindow window(store, output, input);
    const bool shown = testing::WithModalWindow(
        [&] { window.Open(BookPlace::At(c.chapter).value(), &owner); },
        [&](QWidget* open) {
          ASSERT_EQ(open->windowHandle()->frameMargins(), QMargins(2, 2, 2, 2));
          EXPECT_EQ(open->frameGeometry().topLeft(), c.top_left);
          EXPECT_EQ(open->geometry().topLeft(), c.top_left + QPoint(2, 2));
        });
    EXPECT_TRUE(shown);
  }
  if (!any)
    GTEST_SKIP() << "no expectations for a " << screen.width() << "x" << screen.height()
                 << " screen";
}

}  // namespace
}  // namespace nadrasil
