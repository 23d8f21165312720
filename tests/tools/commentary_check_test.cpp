// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "content/decoders.h"
#include "tests/tools/commentary_fixtures.h"
#include "tools/asset_check/asset_check.h"
#include "tools/asset_check/chapter_figures.h"

namespace nadrasil::tools {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using Text = std::vector<std::uint8_t>;

constexpr std::uint8_t Beh = 0xC8;  // an Arabic letter to put where a byte is replaced
// These are the same bytes the fixtures use, but typed as uint8_t so they compare directly with
// the bytes of a Text.
constexpr std::uint8_t TatweelByte = 0xDC, FathatanByte = 0xF0, DammaByte = 0xF5;

using testing::FixtureCommentary;

bool IsLetterByte(std::uint8_t byte) {
  // Decodes the single byte as Windows-1256 and tests the two Arabic letter ranges. U+0640, the
  // tatweel, sits between the ranges and so does not count as a letter.
  const char16_t c = DecodeWindows1256(Bytes(&byte, 1)).front();
  return (c >= u'\u0621' && c <= u'\u063A') || (c >= u'\u0641' && c <= u'\u064A');
}

// A byte of the text with the line and column a message names it by, both counted from 1.
struct Spot {
  std::size_t index;
  int line;
  int column;
  std::string At() const {
    return "line " + std::to_string(line) + " column " + std::to_string(column);
  }
};

// The first byte of the line that `fits`, given the text and the byte's index.
Spot Find(const Text& text, int line, const std::function<bool(const Text&, std::size_t)>& fits) {
  std::size_t start = 0;
  for (int l = 1; l < line; ++l)
    start = std::find(text.begin() + start, text.end(), '\n') - text.begin() + 1;
  // The scan stops at '\n', so a CR at the line's end is still tested. Columns count from 1 at the
  // line's first byte.
  for (std::size_t i = start; i < text.size() && text[i] != '\n'; ++i)
    if (fits(text, i)) return {i, line, static_cast<int>(i - start) + 1};
  // With no match, the test is marked failed but the line's first byte is returned, so the caller
  // can still go on.
  ADD_FAILURE() << "line " << line << " has no such byte";
  return {start, line, 1};
}

// A letter between two letters, whose replacement leaves the words around it in place.
Spot MidWordLetter(const Text& text, int line) {
  return Find(text, line, [](const Text& t, std::size_t i) {
    // Both neighbours must be letters, which also keeps the chosen byte off the line's first and
    // last positions.
    return i > 0 && i + 1 < t.size() && IsLetterByte(t[i - 1]) && IsLetterByte(t[i]) &&
           IsLetterByte(t[i + 1]);
  });
}

Spot Byte(const Text& text, int line, std::uint8_t byte) {
  return Find(text, line, [byte](const Text& t, std::size_t i) { return t[i] == byte; });
}

// The line, counted from 1, whose length is the text's longest.
int LongestLine(const Text& text) {
  int line = 0, best = 0, longest = -1, length = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      // A line is counted only when its '\n' is reached, and CRs are skipped, so lengths exclude
      // the line end. The strict `>` keeps the earlier line on a tie.
      if (length > longest) longest = length, best = line;
      length = 0;
    } else if (text[i] != '\r') {
      ++length;
    }
  }
  return best;
}

// How the check words a count that misses its figure.
std::string Needs(const std::string& what, int found, int needed, int chapter) {
  // For example, Needs("damma", 1, 0, 4) gives "has 1 damma; chapter 4 needs 0".
  return "has " + std::to_string(found) + " " + what + "; chapter " + std::to_string(chapter) +
         " needs " + std::to_string(needed);
}

// Keeps the cases below honest: only what each one breaks can make the check fail.
TEST(CommentaryCheck, PassesTextsThatMeetEveryRuleAndFigure) {
  // Every chapter's fixture must pass unbroken, so any message in a broken case comes from its
  // break alone.
  for (int chapter = 0; chapter < ChapterCount; ++chapter)
    EXPECT_THAT(CheckCommentary(FixtureCommentary(chapter), chapter), IsEmpty())
        << "chapter " << chapter;
}

TEST(CommentaryCheck, TurnsAwayAChapterThatDoesNotExist) {
  // Chapters are indexed from 0, so ChapterCount is one past the last.
  EXPECT_THAT(CheckCommentary(FixtureCommentary(4), ChapterCount),
              ElementsAre(HasSubstr("does not exist")));
}

TEST(CommentaryCheck, ATextOfAnotherChapterMissesTheFigures) {
  // Contains rather than ElementsAre, because other figures of chapter 9 may differ from chapter
  // 12's as well.
  EXPECT_THAT(CheckCommentary(FixtureCommentary(9), 12),
              Contains(Needs("tatweel", Figures[9].marks.tatweel, Figures[12].marks.tatweel, 12)));
}

// A text broken in one way, and the message that must name the fault.
struct BrokenText {
  std::string name;
  int chapter;
  // Breaks the text and returns a part of the message expected for it.
  std::function<std::string(Text&)> breakText;
  bool onlyFault;  // every other rule and figure still holds
};

// Lets gtest print a case by its name rather than dumping the struct's bytes.
void PrintTo(const BrokenText& broken, std::ostream* out) { *out << broken.name; }

class CommentaryCheckOfBrokenText : public ::testing::TestWithParam<BrokenText> {};

TEST_P(CommentaryCheckOfBrokenText, NamesTheFault) {
  const BrokenText& broken = GetParam();
  Text text = FixtureCommentary(broken.chapter);
  // Shows the unbroken text passes first, so any message afterwards is due to `breakText`.
  ASSERT_THAT(CheckCommentary(text, broken.chapter), IsEmpty());
  const std::string expected = broken.breakText(text);
  const Violations violations = CheckCommentary(text, broken.chapter);
  // A break that keeps every figure must give exactly one message. Other breaks also change length
  // or counts, so their message need only be among several.
  if (broken.onlyFault)
    EXPECT_THAT(violations, ElementsAre(HasSubstr(expected)));
  else
    EXPECT_THAT(violations, Contains(HasSubstr(expected)));
}

const std::vector<BrokenText> BrokenTexts{
    {"LineFeedsAlone", 4,
     [](Text& t) {
       // Removing every CR also shortens the text by a byte per line, so the byte count fails too;
       // hence not the only fault.
       std::erase(t, '\r');
       return "line 1 ends with LF alone; every line must end with CR LF";
     },
     false},
    {"LoneCarriageReturn", 4,
     [](Text& t) {
       const Spot spot = MidWordLetter(t, 3);
       // Replacing a letter, rather than inserting, keeps the byte count and every mark count as
       // they were.
       t[spot.index] = '\r';
       return spot.At() + " holds a CR without LF";
     },
     true},
    {"LatinLetterAmongTheArabicBytes", 4,
     [](Text& t) {
       const Spot spot = MidWordLetter(t, 2);
       t[spot.index] = 0xE0;  // a with grave in Windows-1256
       return "byte 0xE0 (U+00E0) at " + spot.At() + " is not an allowed character";
     },
     true},
    {"Digit", 4,
     [](Text& t) {
       const Spot spot = MidWordLetter(t, 5);
       t[spot.index] = '3';
       return "byte 0x33 (U+0033) at " + spot.At() + " is not an allowed character";
     },
     true},
    {"ArabicComma", 1,
     [](Text& t) {
       const Spot spot = MidWordLetter(t, 7);
       t[spot.index] = 0xA1;
       return "byte 0xA1 (U+060C) at " + spot.At() + " is not an allowed character";
     },
     true},
    {"Tab", 4,
     [](Text& t) {
       const Spot spot = Byte(t, 2, ' ');
       t[spot.index] = '\t';
       return spot.At() + " holds a tab; tabs are not allowed";
     },
     true},
    {"EmptyLine", 4,
     [](Text& t) {
       const Spot spot = Byte(t, 1, '\r');
       t.insert(t.begin() + static_cast<long>(spot.index), {'\r', '\n'});
       return "line 2 is empty; empty lines are not allowed";
     },
     false},
    {"LineOf86Characters", 4,
     [](Text& t) {
       // In chapter 4 the longest line is the fixture's widest at 85 characters, so one more
       // letter makes 86. The byte count fails as well.
       const int line = LongestLine(t);
       t.insert(t.begin() + static_cast<long>(MidWordLetter(t, line).index), Beh);
       return "line " + std::to_string(line) +
              " is 86 characters long; no line may be longer than 85";
     },
     false},
    {"OneByteTooMany", 4,
     [](Text& t) {
       // Inserted just before the final full stop and CR LF, so the ending stays intact and only
       // the length grows.
       t.insert(t.end() - 3, Beh);
       return "is " + std::to_string(Figures[4].commentaryBytes + 1) +
              " bytes long; chapter 4 needs " + std::to_string(Figures[4].commentaryBytes);
     },
     true},
    {"OneTatweelTooFew", 4,
     [](Text& t) {
       *std::find(t.begin(), t.end(), TatweelByte) = Beh;
       return Needs("tatweel", Figures[4].marks.tatweel - 1, Figures[4].marks.tatweel, 4);
     },
     true},
    {"DammaWhereNoneBelongs", 4,
     [](Text& t) {
       // A damma after a letter is placed correctly, so only chapter 4's damma count, which is 0,
       // is broken.
       t[MidWordLetter(t, 6).index] = DammaByte;
       return Needs("damma", 1, 0, 4);
     },
     true},
    {"MissingFinalCrLf", 4,
     [](Text& t) {
       // Drops the final CR LF. The last line's number then equals the chapter's line count.
       t.resize(t.size() - 2);
       return "line " + std::to_string(Figures[4].commentaryLines) +
              " is the last and does not end with CR LF";
     },
     false},
    {"TatweelAfterASpace", 4,
     [](Text& t) {
       *std::find(t.begin(), t.end(), TatweelByte) = Beh;
       const Spot spot = Find(t, 2, [](const Text& text, std::size_t i) {
         return i > 0 && text[i - 1] == ' ' && IsLetterByte(text[i]);
       });
       t[spot.index] = TatweelByte;
       return "tatweel at " + spot.At() + " does not follow a letter";
     },
     true},
    {"FathatanAfterASpace", 19,
     [](Text& t) {
       *std::find(t.begin(), t.end(), FathatanByte) = Beh;
       const Spot spot = Find(t, 2, [](const Text& text, std::size_t i) {
         return i > 0 && text[i - 1] == ' ' && IsLetterByte(text[i]);
       });
       t[spot.index] = FathatanByte;
       return "fathatan at " + spot.At() + " does not follow a letter";
     },
     true},
    {"ParenthesisClosedBeforeOpened", 1,
     [](Text& t) {
       const auto open = std::find(t.begin(), t.end(), '(');
       // Swaps the first '(' with the first ')' after it, so a ')' now comes first while every
       // count stays the same.
       std::iter_swap(open, std::find(open, t.end(), ')'));
       return "has a ')' that closes no '('";
     },
     false},
    {"NoFinalFullStop", 4,
     [](Text& t) {
       // The full stop sits three bytes from the end, just before the final CR LF.
       t[t.size() - 3] = Beh;
       return "does not end with a full stop and CR LF";
     },
     false},
    {"ConclusionWithoutItsFinalSpace", 21,
     [](Text& t) {
       // The conclusion ends with ". " then CR LF, so the byte three from the end is that space.
       // Removing it also changes the length and the count of lines ending in a space.
       t.erase(t.end() - 3);
       return "does not end with a full stop, a space and CR LF";
     },
     false},
    {"IntroductionEllipsisCut", 0,
     [](Text& t) {
       // Turns the third of the six stops into a letter, splitting the run into two and three
       // stops and also lowering the stop count.
       t[std::search_n(t.begin(), t.end(), 6, '.') - t.begin() + 2] = Beh;
       return "chapter 0 needs a run of 6";
     },
     false},
    {"LineEndingInASpaceTooMany", 2,
     [](Text& t) {
       t[Byte(t, 1, '\r').index - 1] = ' ';
       return Needs("line ending in a space", 1, 0, 2);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Commentary, CommentaryCheckOfBrokenText, ::testing::ValuesIn(BrokenTexts),
                         [](const auto& info) { return info.param.name; });

// A tatweel counts only when a letter comes before it and no letter comes after it.
TEST(WordEndingTatweelCount, CountsOnlyTatweelThatCloseAWord) {
  struct Case {
    std::string bytes;
    int expected;
  };
  // 0xC7 0xE5 is alef heh and 0xC8 beh; 0xDC is the tatweel.
  const std::vector<Case> cases{
      {"\xC8\xDC\xC8\r\n", 0},               // stretching a word
      {"\xC7\xE5\xDC \xC8\r\n", 1},          // closing a word before a space
      {"\xC7\xE5\xDC\r\n", 1},               // before the line end
      {"\xC7\xE5\xDC.\r\n", 1},              // before a mark
      {"\xC7\xE5\xDC", 1},                   // at the very end
      {"\xC8\xDC\xC8 \xC7\xE5\xDC\r\n", 1},  // one of each
      {" \xDC\xC8\r\n", 0},                  // not after a letter: no word to close
  };
  for (const Case& c : cases) {
    const Text text(c.bytes.begin(), c.bytes.end());
    // PrintToString shows the case's bytes escaped, which makes a failing case identifiable.
    EXPECT_EQ(WordEndingTatweelCount(text), c.expected) << ::testing::PrintToString(c.bytes);
  }
}

TEST(LongestLineLength, CountsCharactersWithoutTheLineEnd) {
  // The lines hold 2, 4 and 1 characters. The second line's trailing space counts but no CR LF
  // does, so the longest is 4.
  const std::string bytes = "\xC8\xC8\r\n\xC8\xC8\xC8 \r\n\xC8\r\n";
  EXPECT_EQ(LongestLineLength(Text(bytes.begin(), bytes.end())), 4);
}

}  // namespace
}  // namespace nadrasil::tools
