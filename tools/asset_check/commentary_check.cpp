// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "content/decoders.h"
#include "tools/asset_check/asset_check.h"
#include "tools/asset_check/chapter_figures.h"

namespace nadrasil::tools {
namespace {

constexpr char16_t CarriageReturn = u'\r', LineFeed = u'\n', Tab = u'\t', Space = u' ';
// Compared with the UTF-16 code units of the decoded text.
constexpr char16_t Tatweel = u'\u0640', Fathatan = u'\u064B', Damma = u'\u064F', Shadda = u'\u0651';
constexpr char16_t FullStop = u'.', OpeningParenthesis = u'(', ClosingParenthesis = u')';

// The conclusion keeps a space between its final full stop and the CR LF.
constexpr int ConclusionChapter = ChapterCount - 1;

// The introduction's full stops include one run of six; no other text has such a run.
struct FullStopRun {
  int chapter;
  int length;
};
// Only chapter 0 has its longest full-stop run checked; other chapters' runs are not measured
// against anything.
constexpr FullStopRun IntroductionEllipsis{0, 6};

// What a count is of, in the singular and the plural.
struct Noun {
  const char* one;
  const char* many;
};

// Every mark a text may hold, with the figure that counts it; parentheses are counted per side.
struct Mark {
  char16_t character;
  Noun name;
  // A pointer to member that picks the MarkCounts field holding the needed count. Both parentheses
  // point at parenthesisPairs, so each side is compared with the pair count on its own.
  int MarkCounts::*figure;
};
// The order here sets the order in which counts are checked and reported.
constexpr std::array<Mark, 9> Marks{{
    {Tatweel, {"tatweel", "tatweel"}, &MarkCounts::tatweel},
    {Fathatan, {"fathatan", "fathatan"}, &MarkCounts::fathatan},
    {Damma, {"damma", "damma"}, &MarkCounts::damma},
    {Shadda, {"shadda", "shadda"}, &MarkCounts::shadda},
    {FullStop, {"full stop", "full stops"}, &MarkCounts::fullStop},
    {OpeningParenthesis, {"'('", "'('"}, &MarkCounts::parenthesisPairs},
    {ClosingParenthesis, {"')'", "')'"}, &MarkCounts::parenthesisPairs},
    {u':', {"colon", "colons"}, &MarkCounts::colon},
    {u'-', {"hyphen-minus", "hyphen-minus"}, &MarkCounts::hyphenMinus},
}};

// Arabic letters U+0621 to U+063A and U+0641 to U+064A. Tatweel (U+0640) falls in the gap, and the
// harakat above U+064A lie outside both ranges.
bool IsLetter(char16_t c) {
  return (c >= u'\u0621' && c <= u'\u063A') || (c >= u'\u0641' && c <= u'\u064A');
}
bool IsMark(char16_t c) {
  return std::any_of(Marks.begin(), Marks.end(), [c](const Mark& m) { return m.character == c; });
}
// Its only caller passes fathatan, damma or shadda, so find_if always finds an entry.
const char* MarkName(char16_t c) {
  return std::find_if(Marks.begin(), Marks.end(), [c](const Mark& m) { return m.character == c; })
      ->name.one;
}
// Tatweel and the three harakat continue a word. Space, full stop and the other marks end it.
bool IsWordPart(char16_t c) {
  return IsLetter(c) || c == Tatweel || c == Fathatan || c == Damma || c == Shadda;
}

// A position ends a word when it is the last in the text or the next character is not a word part.
// For example, a tatweel followed by a space ends a word.
bool EndsWordAt(const std::u16string& text, std::size_t i) {
  return i + 1 == text.size() || !IsWordPart(text[i + 1]);
}

// A line as the LF characters divide the text; `end` excludes the LF and a CR just before it.
struct RawLine {
  std::size_t start;
  std::size_t end;
  bool endsWithLf;
  bool endsWithCrLf;
};

// The loop runs while start < size, so an empty text gives no lines and a final LF adds no empty
// trailing line. For example, "ab\r\ncd" gives {0, 2, true, true} and {4, 6, false, false}.
std::vector<RawLine> SplitLines(const std::u16string& text) {
  std::vector<RawLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t lf = std::min(text.find(LineFeed, start), text.size());
    const bool endsWithLf = lf < text.size();
    // The lf > start test keeps a line that is only an LF from reading the character before its
    // start.
    const bool endsWithCrLf = endsWithLf && lf > start && text[lf - 1] == CarriageReturn;
    lines.push_back({start, endsWithCrLf ? lf - 1 : lf, endsWithLf, endsWithCrLf});
    start = lf + 1;
  }
  return lines;
}

// Uppercase hex, zero-padded to `digits`. The 8-byte buffer holds up to 7 digits plus the
// terminator.
std::string Hex(unsigned value, int digits) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

// Collects the findings, listing the first few of each rule and only counting the rest, so that
// a text in the wrong encoding gives a readable report.
class Findings {
 public:
  // A rule's counter rises on every Add, but only its first Listed messages are kept.
  void Add(const std::string& rule, std::string message) {
    if (++seen_[rule] <= Listed) listed_.push_back(std::move(message));
  }
  // Appends one summary per rule past the limit, in the map's key order, after the kept messages.
  // For example, 7 tabs give 3 messages and then "and 4 more tabs". listed_ is moved out, so a
  // Findings is meant to be taken once.
  Violations Take() {
    for (const auto& [rule, seen] : seen_)
      if (seen > Listed)
        listed_.push_back("and " + std::to_string(seen - Listed) + " more " + rule);
    return std::move(listed_);
  }

 private:
  static constexpr int Listed = 3;
  std::map<std::string, int> seen_;
  Violations listed_;
};

// For example, Needs({"colon", "colons"}, 1, 0, 3) gives "has 1 colon; chapter 3 needs 0".
std::string Needs(Noun what, int found, int needed, int chapter) {
  return "has " + std::to_string(found) + " " + (found == 1 ? what.one : what.many) + "; chapter " +
         std::to_string(chapter) + " needs " + std::to_string(needed);
}

// Line ends, tabs, empty and overlong lines, and the characters of each line.
void CheckLines(const std::u16string& text, Bytes bytes, const ChapterFigures& figures,
                Findings& findings) {
  const std::vector<RawLine> lines = SplitLines(text);
  int crLfLines = 0, linesEndingInSpace = 0;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const RawLine& line = lines[index];
    const std::string name = "line " + std::to_string(index + 1);
    // Only lines ending in CR LF count toward commentaryLines. A last line with no ending, or a
    // line ending in LF alone, is reported but not counted.
    crLfLines += line.endsWithCrLf;
    if (line.endsWithLf && !line.endsWithCrLf)
      findings.Add("lines ending with LF alone",
                   name + " ends with LF alone; every line must end with CR LF");
    if (!line.endsWithLf)
      findings.Add("unended last lines", name + " is the last and does not end with CR LF");
    // The length excludes the CR LF, so it matches the figure that LongestLineLength reports.
    const int length = static_cast<int>(line.end - line.start);
    if (length == 0) findings.Add("empty lines", name + " is empty; empty lines are not allowed");
    if (length > LongestCommentaryLine)
      findings.Add("overlong lines", name + " is " + std::to_string(length) +
                                         " characters long; no line may be longer than " +
                                         std::to_string(LongestCommentaryLine));
    // A line made only of spaces also counts as ending in a space.
    if (length > 0 && text[line.end - 1] == Space) ++linesEndingInSpace;

    // Columns are 1-based positions in the line. bytes[i] is read at the text's index i, which
    // pairs each character with its byte as long as each byte decodes to one UTF-16 unit.
    for (std::size_t i = line.start; i < line.end; ++i) {
      const std::string at = name + " column " + std::to_string(i - line.start + 1);
      const char16_t c = text[i];
      // A CR can only appear inside [start, end) when it is not directly before an LF, because end
      // already excludes that one.
      if (c == CarriageReturn) {
        findings.Add("lone CRs", at + " holds a CR without LF; every line must end with CR LF");
      } else if (c == Tab) {
        findings.Add("tabs", at + " holds a tab; tabs are not allowed");
      } else if (!IsLetter(c) && c != Space && !IsMark(c)) {
        findings.Add("characters outside the allowed set",
                     "byte 0x" + Hex(bytes[i], 2) + " (U+" + Hex(c, 4) + ") at " + at +
                         " is not an allowed character; only Arabic letters, space, tatweel, "
                         "fathatan, damma, shadda and . ( ) : - are");
      } else if (c == Tatweel) {
        // A tatweel must follow a letter, and then it must be followed by a letter or end a word.
        // So a tatweel followed by a haraka is misplaced, and a second tatweel after a tatweel
        // fails the first test.
        if (i == 0 || !IsLetter(text[i - 1]))
          findings.Add("misplaced tatweel", "tatweel at " + at + " does not follow a letter");
        else if (!EndsWordAt(text, i) && !IsLetter(text[i + 1]))
          findings.Add("misplaced tatweel",
                       "tatweel at " + at + " is followed by neither a letter nor a word end");
      } else if (c == Fathatan || c == Damma || c == Shadda) {
        // A haraka may follow a letter. Fathatan or damma may also follow a shadda, but a shadda
        // after a shadda is rejected.
        const bool afterLetter = i > 0 && IsLetter(text[i - 1]);
        const bool afterShadda = i > 0 && text[i - 1] == Shadda && c != Shadda;
        if (!afterLetter && !afterShadda)
          findings.Add("misplaced harakat",
                       std::string(MarkName(c)) + " at " + at + " does not follow a letter");
      }
    }
  }
  if (crLfLines != figures.commentaryLines)
    findings.Add("line count", Needs({"line (CR LF pair)", "lines (CR LF pairs)"}, crLfLines,
                                     figures.commentaryLines, figures.chapter));
  if (linesEndingInSpace != figures.linesEndingInSpace)
    findings.Add("lines ending in a space",
                 Needs({"line ending in a space", "lines ending in a space"}, linesEndingInSpace,
                       figures.linesEndingInSpace, figures.chapter));
}

// The count of every mark, the pairing of parentheses and the introduction's run of full stops.
void CheckMarks(const std::u16string& text, const ChapterFigures& figures, Findings& findings) {
  // The parentheses are counted one side at a time. For example, chapter 1 needs 9 "(" and 9 ")".
  for (const Mark& mark : Marks) {
    const int found = static_cast<int>(std::count(text.begin(), text.end(), mark.character));
    const int needed = figures.marks.*mark.figure;
    if (found != needed)
      findings.Add(mark.name.many, Needs(mark.name, found, needed, figures.chapter));
  }
  // open tracks the nesting depth. A ")" with nothing open is reported and the depth is reset to
  // 0, so later pairs are judged afresh. For example, ")(" gives both messages.
  int open = 0;
  for (const char16_t c : text) {
    if (c == OpeningParenthesis) ++open;
    if (c == ClosingParenthesis && --open < 0) {
      findings.Add("unpaired parentheses", "has a ')' that closes no '('");
      open = 0;
    }
  }
  if (open > 0) findings.Add("unpaired parentheses", "has a '(' that is never closed");

  // Any character other than a full stop resets the run. For example, "..x..." has a longest run
  // of 3.
  int longestRun = 0, run = 0;
  for (const char16_t c : text)
    longestRun = std::max(longestRun, run = c == FullStop ? run + 1 : 0);
  const bool introduction = figures.chapter == IntroductionEllipsis.chapter;
  if (introduction && longestRun != IntroductionEllipsis.length)
    findings.Add("full stop runs", "its longest run of full stops is " +
                                       std::to_string(longestRun) + "; chapter " +
                                       std::to_string(figures.chapter) + " needs a run of " +
                                       std::to_string(IntroductionEllipsis.length));
}

void CheckEnding(const std::u16string& text, int chapter, Findings& findings) {
  const bool conclusion = chapter == ConclusionChapter;
  // Only the conclusion keeps a space between its final full stop and the CR LF.
  const std::u16string_view ending = conclusion ? u". \r\n" : u".\r\n";
  if (!text.ends_with(ending))
    findings.Add("text ending", conclusion ? "does not end with a full stop, a space and CR LF"
                                           : "does not end with a full stop and CR LF");
}

}  // namespace

// The chapter is validated first because Figures is indexed by it. The byte count is taken on the
// raw bytes, then lines, marks and ending all add to one Findings, so every rule is reported
// together and capped per rule.
Violations CheckCommentary(Bytes bytes, int chapter) {
  if (!IsValidChapter(chapter))
    return {"belongs to chapter " + std::to_string(chapter) + ", which does not exist"};
  const ChapterFigures& figures = Figures[chapter];
  const std::u16string text = DecodeWindows1256(bytes);
  Findings findings;
  if (static_cast<int>(bytes.size()) != figures.commentaryBytes)
    findings.Add("byte count", "is " + std::to_string(bytes.size()) + " bytes long; chapter " +
                                   std::to_string(chapter) + " needs " +
                                   std::to_string(figures.commentaryBytes));
  CheckLines(text, bytes, figures, findings);
  CheckMarks(text, figures, findings);
  CheckEnding(text, chapter, findings);
  return findings.Take();
}

// Starts at 1 because a tatweel at position 0 cannot follow a letter. It counts exactly the
// tatweel that CheckLines accepts as ending a word.
int WordEndingTatweelCount(Bytes bytes) {
  const std::u16string text = DecodeWindows1256(bytes);
  int count = 0;
  for (std::size_t i = 1; i < text.size(); ++i)
    count += text[i] == Tatweel && IsLetter(text[i - 1]) && EndsWordAt(text, i);
  return count;
}

// Uses the same line division as CheckLines, so lengths exclude CR LF. CheckAssetDirectory
// compares the maximum over all texts with LongestCommentaryLine.
int LongestLineLength(Bytes bytes) {
  const std::u16string text = DecodeWindows1256(bytes);
  int longest = 0;
  for (const RawLine& line : SplitLines(text))
    longest = std::max(longest, static_cast<int>(line.end - line.start));
  return longest;
}

}  // namespace nadrasil::tools
