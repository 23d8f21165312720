// SPDX-License-Identifier: GPL-3.0-or-later
// What is hidden of a chapter of four verses after each step the learner takes, written out by
// hand: H hidden, F the first half-line shown, W the whole verse shown; and what the cover that
// holds it tells its views.
#include "learning/hidden_verses.h"

#include <gtest/gtest.h>

#include <QMetaEnum>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "learning/verse_cover.h"

namespace nadrasil {
namespace {

// Shown writes each verse's state as one letter by indexing "HFW" with the enum's integer value.
// It therefore relies on Hidden being 0, the half-shown state 1 and Whole 2, the order the file's
// opening comment gives the letters.
std::string Shown(const HiddenVerses& verses) {
  std::string letters;
  for (std::size_t i = 0; i < verses.Count(); ++i) letters += "HFW"[static_cast<int>(verses.Of(i))];
  return letters;
}

using Step = std::function<std::optional<std::size_t>(HiddenVerses&)>;
// HideFrom gives the test nothing to check, so Hide wraps it as a Step returning nullopt. That
// lets hiding steps sit in the same table as reveal steps, whose return is the verse that changed.
std::optional<std::size_t> Hide(HiddenVerses& v, std::size_t first) {
  v.HideFrom(first);
  return std::nullopt;
}
const Step HideAll = [](HiddenVerses& v) { return Hide(v, 0); };
const Step HideFromThird = [](HiddenVerses& v) { return Hide(v, 2); };
// Indexes count from zero over four verses: 2 is the third verse, while 4 for HideBeyond and 7 for
// RevealBeyond lie past the last one.
const Step HideBeyond = [](HiddenVerses& v) { return Hide(v, 4); };
const Step NextHalf = [](HiddenVerses& v) { return v.RevealNextHalf(); };
const Step NextVerse = [](HiddenVerses& v) { return v.RevealNextVerse(); };
const Step RevealSecond = [](HiddenVerses& v) { return v.Reveal(1); };
const Step RevealBeyond = [](HiddenVerses& v) { return v.Reveal(7); };
// RevealAll returns a bool. The step maps true to the marker 99, so the table can hold its result
// in the same optional type as the other steps.
const Step RevealAll = [](HiddenVerses& v) {
  return v.RevealAll() ? std::optional<std::size_t>(99) : std::nullopt;
};

// Each Expected pairs a step with its return and with the letters that must read afterwards.
struct Expected {
  Step step;
  std::optional<std::size_t> changed;  // what the step returns; 99: RevealAll found some hidden
  std::string shown;
};

TEST(HiddenVersesTest, EachStepRevealsInReadingOrder) {
  const struct {
    const char* name;
    std::vector<Expected> steps;
  } cases[] = {
      {"at first all is shown and nothing comes to light",
       {{NextHalf, std::nullopt, "WWWW"},
        {NextVerse, std::nullopt, "WWWW"},
        {RevealSecond, std::nullopt, "WWWW"},
        {RevealAll, std::nullopt, "WWWW"}}},
      {"half-line by half-line, the first half of a verse before its second",
       {{HideAll, std::nullopt, "HHHH"},
        {NextHalf, 0, "FHHH"},
        {NextHalf, 0, "WHHH"},
        {NextHalf, 1, "WFHH"},
        {NextVerse, 1, "WWHH"},
        {NextVerse, 2, "WWWH"},
        {NextHalf, 3, "WWWF"},
        {NextHalf, 3, "WWWW"},
        {NextHalf, std::nullopt, "WWWW"}}},
      {"one verse revealed out of order: the next steps skip it",
       {{HideAll, std::nullopt, "HHHH"},
        {RevealSecond, 1, "HWHH"},
        {RevealSecond, std::nullopt, "HWHH"},
        {NextVerse, 0, "WWHH"},
        {NextHalf, 2, "WWFH"}}},
      {"hiding from the third verse leaves the first two as they were",
       {{HideAll, std::nullopt, "HHHH"},
        {NextHalf, 0, "FHHH"},
        {HideFromThird, std::nullopt, "FHHH"},
        {NextVerse, 0, "WHHH"},
        {RevealAll, 99, "WWWW"},
        {HideFromThird, std::nullopt, "WWHH"},
        {NextHalf, 2, "WWFH"}}},
      {"hiding again covers what came to light",
       {{HideAll, std::nullopt, "HHHH"},
        {NextVerse, 0, "WHHH"},
        {NextHalf, 1, "WFHH"},
        {HideAll, std::nullopt, "HHHH"}}},
      {"a verse beyond the chapter changes nothing",
       {{HideBeyond, std::nullopt, "WWWW"},
        {HideAll, std::nullopt, "HHHH"},
        {RevealBeyond, std::nullopt, "HHHH"},
        {RevealAll, 99, "WWWW"}}},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh chapter of four verses, all shown ("WWWW" in the first case),
    // so a case that needs hiding begins with HideAll. The steps within a case build on one
    // another.
    HiddenVerses verses(4);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Expected& expected = c.steps[i];
      // The step number is printed from one, so it matches the step's place in the table as read.
      EXPECT_EQ(expected.step(verses), expected.changed) << c.name << ", step " << i + 1;
      EXPECT_EQ(Shown(verses), expected.shown) << c.name << ", step " << i + 1;
      // AnyHidden must be true whenever any letter is not W, so a verse with only its first half
      // shown still counts as hidden.
      EXPECT_EQ(verses.AnyHidden(), expected.shown != "WWWW") << c.name << ", step " << i + 1;
    }
  }
}

// A default-built HiddenVerses has no verses: hiding does nothing, nothing is revealed, and asking
// for an index outside it reports Whole.
TEST(HiddenVersesTest, AChapterWithoutVersesHidesNothing) {
  HiddenVerses none;
  none.HideFrom(0);
  EXPECT_FALSE(none.AnyHidden());
  EXPECT_EQ(none.RevealNextHalf(), std::nullopt);
  EXPECT_EQ(none.Of(0), VerseShown::Whole);
}

// The cover tells each change once, with its cause, and a step that changes nothing not at all.
TEST(VerseCoverTest, TellsEachChangeOnceWithWhatBroughtItAbout) {
  VerseCover cover(3, nullptr);
  std::vector<std::string> told;
  // QMetaEnum::fromType turns a Change into its name, which needs the enum declared to Qt's
  // meta-object system.
  QObject::connect(
      &cover, &VerseCover::versesChanged, [&](VerseCover::Change change, std::size_t verse) {
        told.push_back(
            QMetaEnum::fromType<VerseCover::Change>().valueToKey(static_cast<int>(change)) +
            std::string(" ") + std::to_string(verse));
      });
  QObject::connect(&cover, &VerseCover::commentaryHiddenChanged,
                   [&](bool hidden) { told.push_back(hidden ? "commentary hidden" : "shown"); });
  // Starting with all three verses shown, the first RevealNextHalf, the first RevealAll and
  // HideFrom(3), past the last verse, tell nothing. Each HideFrom(1), the repeat included, is told
  // as Hidden 1. The three half steps tell verse 1's first half, then its second half, then verse
  // 2's first half. Reveal(1) of a whole verse tells nothing. Only the first RevealHeard(2) and
  // the second RevealAll are told, and the commentary flag is told on each change.
  cover.RevealNextHalf();
  cover.RevealAll();
  cover.HideFrom(3);
  cover.HideFrom(1);
  cover.HideFrom(1);
  cover.RevealNextHalf();
  cover.RevealNextHalf();
  cover.RevealNextHalf();
  cover.Reveal(1);
  cover.RevealHeard(2);
  cover.RevealHeard(2);
  cover.HideFrom(0);
  cover.RevealNextVerse();
  cover.RevealAll();
  cover.RevealAll();
  cover.SetCommentaryHidden(true);
  cover.SetCommentaryHidden(true);
  cover.SetCommentaryHidden(false);
  EXPECT_EQ(told, (std::vector<std::string>{"Hidden 1", "Hidden 1", "FirstHalfRevealed 1",
                                            "SecondHalfRevealed 1", "FirstHalfRevealed 2",
                                            "VerseHeard 2", "Hidden 0", "VerseRevealed 0",
                                            "AllRevealed 0", "commentary hidden", "shown"}));
  // The last call set the flag back, so the cover must read as not hidden.
  EXPECT_FALSE(cover.CommentaryHidden());
}

}  // namespace
}  // namespace nadrasil
