// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/standins/commentary_fitting.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "tools/asset_check/chapter_figures.h"
#include "tools/standins/commentary_prose.h"

namespace nadrasil::tools {
namespace {

using Words = std::vector<std::u16string>;

constexpr char16_t Tatweel = u'\u0640';

// Letters that join the letter after them; only after one of these does a tatweel stretch a word.
constexpr std::u16string_view LeftJoiningLetters = u"بتثجحخسشصضطظعغفقكلمنهيئ";

// Lam and alef make one ligature, which a tatweel between them would break apart.
constexpr char16_t Lam = u'\u0644';
constexpr std::u16string_view AlefForms = u"اأإآ";

// A tatweel right after the lam of the article looks like a slip; such words stretch elsewhere.
constexpr std::array<std::u16string_view, 6> ArticlePrefixes{{
    u"ال",
    u"وال",
    u"بال",
    u"فال",
    u"كال",
    u"لل",
}};

// Every line but the one stretched to the widest allowed stays narrower, so that one is unique.
constexpr int OrdinaryLineLimit = LongestCommentaryLine - 1;

// Room left for the closing phrases when the filler clauses stop. Every room from here to here
// plus the longest clause can be filled exactly by some choice of closing phrases.
constexpr int ClosingRoom = 20;

bool IsLetter(char16_t c) {
  return (c >= u'\u0621' && c <= u'\u063A') || (c >= u'\u0641' && c <= u'\u064A');
}

Words SplitWords(std::u16string_view text) {
  Words words;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u' ', start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

void Append(Words& words, std::u16string_view text) {
  for (std::u16string& word : SplitWords(text)) words.push_back(std::move(word));
}

// Length of the words written with one space between them.
int JoinedLength(const Words& words) {
  int length = 0;
  for (const std::u16string& word : words) length += static_cast<int>(word.size()) + 1;
  return words.empty() ? 0 : length - 1;
}

// The closing phrases, in their order, that fill `room` exactly, each with the space before it;
// the fewest that do. None when no choice fills it.
std::optional<std::vector<std::u16string_view>> ClosingFor(int room) {
  std::optional<std::vector<std::u16string_view>> best;
  for (unsigned choice = 0; choice < (1u << ClosingPhrases.size()); ++choice) {
    std::vector<std::u16string_view> phrases;
    int filled = 0;
    for (std::size_t i = 0; i < ClosingPhrases.size(); ++i) {
      if ((choice >> i & 1u) == 0) continue;
      phrases.push_back(ClosingPhrases[i]);
      filled += static_cast<int>(ClosingPhrases[i].size()) + 1;
    }
    if (filled == room && (!best || phrases.size() < best->size())) best = std::move(phrases);
  }
  return best;
}

// The chapter's prose as one run of words exactly `length` characters long when written with
// single spaces: the opening, filler clauses in turn, closing phrases to make up the exact length,
// and the final phrase with its full stop.
Words ComposeWords(int chapter, int length) {
  Words words = SplitWords(ChapterProses[chapter].opening);
  const int finalLength = static_cast<int>(FinalPhrase.size()) + 1;
  const auto room = [&] { return length - JoinedLength(words) - 1 - finalLength; };
  // Chapters start at different clauses so that their filler does not read the same.
  const std::size_t first = static_cast<std::size_t>(chapter) * 7 % FillerClauses.size();
  for (std::size_t k = 0;; ++k) {
    const std::u16string_view clause = FillerClauses[(first + k) % FillerClauses.size()];
    if (room() - static_cast<int>(clause.size()) - 1 < ClosingRoom) break;
    Append(words, clause);
  }
  const std::optional closing = room() >= 0 ? ClosingFor(room()) : std::nullopt;
  if (!closing)
    throw std::runtime_error("commentary " + std::to_string(chapter) +
                             ": no closing phrases fill " + std::to_string(room()) + " characters");
  for (const std::u16string_view phrase : *closing) Append(words, phrase);
  Append(words, FinalPhrase);
  words.back() += u'.';
  return words;
}

// Where a tatweel would stretch the word: after a joining letter, near the middle, away from an
// article and out of a lam-alef. None for short words, words with marks and the divine name.
std::optional<std::size_t> StretchPoint(const std::u16string& word) {
  if (word.size() < 3 || !std::all_of(word.begin(), word.end(), IsLetter) ||
      word.find(UnstretchedStem) != std::u16string::npos)
    return std::nullopt;
  std::size_t articleEnd = 0;
  for (const std::u16string_view prefix : ArticlePrefixes)
    if (word.starts_with(prefix)) articleEnd = prefix.size();
  const auto offCentre = [&](std::size_t point) {
    return std::abs(2 * static_cast<int>(point) - static_cast<int>(word.size()));
  };
  std::optional<std::size_t> best;
  for (std::size_t point = 1; point < word.size(); ++point) {
    const bool lamAlef =
        word[point - 1] == Lam && AlefForms.find(word[point]) != std::u16string_view::npos;
    if (point == articleEnd || lamAlef ||
        LeftJoiningLetters.find(word[point - 1]) == std::u16string_view::npos)
      continue;
    if (!best || offCentre(point) < offCentre(*best)) best = point;
  }
  return best;
}

struct Line {
  Words words;
  bool endsInSpace = false;
};

int LineLength(const Line& line) { return JoinedLength(line.words) + (line.endsInSpace ? 1 : 0); }

// Fills lines greedily up to `width` characters; the first linesEndingInSpace lines keep a space
// at their end. None unless that gives exactly the chapter's number of lines.
std::optional<std::vector<Line>> Wrap(const Words& words, int width,
                                      const ChapterFigures& figures) {
  std::vector<Line> lines;
  std::size_t next = 0;
  while (next < words.size()) {
    if (static_cast<int>(lines.size()) == figures.commentaryLines) return std::nullopt;
    Line line{{}, static_cast<int>(lines.size()) < figures.linesEndingInSpace};
    while (next < words.size()) {
      const int grown =
          LineLength(line) + (line.words.empty() ? 0 : 1) + static_cast<int>(words[next].size());
      if (grown > width) break;
      line.words.push_back(words[next++]);
    }
    if (line.words.empty()) return std::nullopt;  // a word wider than the line
    lines.push_back(std::move(line));
  }
  if (static_cast<int>(lines.size()) != figures.commentaryLines) return std::nullopt;
  return lines;
}

// Stretches up to `count` words of the line, spread along it, and tells how many it stretched.
int StretchLine(Line& line, int count) {
  std::vector<std::pair<std::size_t, std::size_t>> stretchable;  // word, point
  for (std::size_t i = 0; i < line.words.size(); ++i)
    if (const std::optional point = StretchPoint(line.words[i]))
      stretchable.emplace_back(i, *point);
  const std::size_t available = stretchable.size();
  const std::size_t stretched = std::min<std::size_t>(std::max(count, 0), available);
  for (std::size_t j = 0; j < stretched; ++j) {
    const auto [word, point] = stretchable[(2 * j + 1) * available / (2 * stretched)];
    line.words[word].insert(point, 1, Tatweel);
  }
  return static_cast<int>(stretched);
}

// Adds `tatweel` elongations to the lines: first as many as widen the longest line to the widest
// allowed, if this text shows it, then the rest spread evenly, a full line passing its share on.
bool Stretch(std::vector<Line>& lines, int tatweel, bool holdsLongestLine) {
  std::vector<Line*> sharing;
  for (Line& line : lines) sharing.push_back(&line);
  if (holdsLongestLine) {
    const auto widest = std::max_element(sharing.begin(), sharing.end(), [](Line* a, Line* b) {
      return LineLength(*a) < LineLength(*b);
    });
    const int needed = LongestCommentaryLine - LineLength(**widest);
    if (needed > tatweel || StretchLine(**widest, needed) != needed) return false;
    tatweel -= needed;
    sharing.erase(widest);
  }
  const int count = static_cast<int>(sharing.size());
  int carried = 0;
  for (int i = 0; i < count; ++i) {
    const int share = tatweel * (i + 1) / count - tatweel * i / count + carried;
    Line& line = *sharing[i];
    carried = share - StretchLine(line, std::min(share, OrdinaryLineLimit - LineLength(line)));
  }
  return carried == 0 && (count > 0 || tatweel == 0);
}

}  // namespace

std::vector<std::u16string> FitCommentary(int chapter) {
  const ChapterFigures& figures = Figures.at(chapter);
  const ChapterProse& prose = ChapterProses.at(chapter);
  const int written =
      static_cast<int>(std::count(prose.opening.begin(), prose.opening.end(), Tatweel));
  const int added = figures.marks.tatweel - written;
  if (added < 0)
    throw std::runtime_error("commentary " + std::to_string(chapter) + ": the prose holds " +
                             std::to_string(written) + " tatweel, more than the chapter's " +
                             std::to_string(figures.marks.tatweel));
  // A line break takes the place of the space between two words, except where a line keeps that
  // space at its end; the last line's end space, if any, is an extra one.
  const int characters = figures.commentaryBytes - 2 * figures.commentaryLines;
  const int runLength =
      characters + (figures.commentaryLines - 1) - figures.linesEndingInSpace - added;
  const Words words = ComposeWords(chapter, runLength);

  // The narrowest width that gives the chapter its lines balances them and leaves room to stretch.
  for (int width = 1; width <= OrdinaryLineLimit; ++width) {
    std::optional lines = Wrap(words, width, figures);
    if (!lines || !Stretch(*lines, added, prose.holdsLongestLine)) continue;
    std::vector<std::u16string> text;
    for (const Line& line : *lines) {
      std::u16string lineText;
      for (const std::u16string& word : line.words)
        lineText += (lineText.empty() ? u"" : u" ") + word;
      text.push_back(lineText + (line.endsInSpace ? u" " : u""));
    }
    return text;
  }
  throw std::runtime_error("commentary " + std::to_string(chapter) +
                           ": no line width gives the prose its lines and tatweel");
}

}  // namespace nadrasil::tools
