// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/verse_table.h"

#include <array>
#include <limits>
#include <optional>

#include "content/asset_id.h"
#include "content/content_error.h"

namespace nadrasil {
namespace {

// Written first by FormatVerseTable; it starts with '#', so ParseVerseTable skips it and a
// formatted table reads back as the same lines.
constexpr std::string_view Columns =
    "# chapter\trow\tfirst sample\tlast sample\tfirst half-line\tsecond half-line\n";
constexpr int FieldCount = 6;

[[noreturn]] void Refuse(int lineNumber, const std::string& what) {
  throw ContentError("verse table line " + std::to_string(lineNumber) + ": " + what);
}

// A plain decimal number: digits only, no sign or space, no larger than `largest`.
std::optional<std::uint32_t> Number(std::string_view text, std::uint32_t largest) {
  // Ten digits at most keep the running value far inside 64 bits. "4294967296" passes this check,
  // then fails against any uint32 `largest`.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + std::uint64_t(c - '0');
  }
  if (value > largest) return std::nullopt;
  return std::uint32_t(value);
}

// Strict UTF-8 to UTF-16: no overlong forms, surrogates or code points past U+10FFFF, and no
// control characters (C0, DEL or C1). Written here because the content layer has no text
// library to lean on (the standard's converters are deprecated), and the rules are few.
std::optional<std::u16string> Utf16(std::string_view utf8) {
  std::u16string text;
  for (std::size_t i = 0; i < utf8.size();) {
    // Continuation bytes and 0xF8 to 0xFF used as a lead byte fall through to the refusal.
    const auto lead = std::uint8_t(utf8[i]);
    int extra = 0;
    char32_t point = 0, smallest = 0;
    if (lead < 0x80) {
      point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, point = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, point = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, point = lead & 0x07, smallest = 0x10000;
    } else {
      return std::nullopt;
    }
    // The lead byte needs `extra` bytes after it, so reads never pass the end. A two-byte lead as
    // the last byte leaves 1 <= 1 and is refused.
    if (utf8.size() - i <= std::size_t(extra)) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto next = std::uint8_t(utf8[i + std::size_t(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3F);
    }
    i += std::size_t(extra) + 1;
    // `smallest` refuses overlong forms. C0 80 decodes to 0, which is below 0x80.
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
      return std::nullopt;
    // Tab and LF are C0 characters, so a half-line can never carry one into FormatVerseLine's
    // output and split a field or a line.
    if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) return std::nullopt;
    // For U+1F600: 0xF600 remains, 0xF600 >> 10 = 0x3D gives 0xD83D, and 0xF600 & 0x3FF = 0x200
    // gives 0xDE00.
    if (point >= 0x10000) {
      point -= 0x10000;
      text += char16_t(0xD800 + (point >> 10));
      text += char16_t(0xDC00 + (point & 0x3FF));
    } else {
      text += char16_t(point);
    }
  }
  return text;
}

// A high surrogate directly followed by a low one becomes one code point. Every other unit is
// encoded as it stands.
void AppendUtf8(std::string& out, const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t point = text[i];
    if (point >= 0xD800 && point <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF)
      point = 0x10000 + ((point - 0xD800) << 10) + (text[++i] - 0xDC00);
    // The byte count follows the code point's range. U+0627 is below 0x800, so it becomes D8 A7.
    if (point < 0x80) {
      out += char(point);
    } else if (point < 0x800) {
      out += char(0xC0 | (point >> 6));
      out += char(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      out += char(0xE0 | (point >> 12));
      out += char(0x80 | ((point >> 6) & 0x3F));
      out += char(0x80 | (point & 0x3F));
    } else {
      out += char(0xF0 | (point >> 18));
      out += char(0x80 | ((point >> 12) & 0x3F));
      out += char(0x80 | ((point >> 6) & 0x3F));
      out += char(0x80 | (point & 0x3F));
    }
  }
}

VerseLine ParseLine(std::string_view line, int lineNumber) {
  std::array<std::string_view, FieldCount> fields;
  std::size_t count = 0;
  // `count` is one less than the number of fields when the loop breaks. "a\tb" breaks with count
  // 1, and the ++ below makes 2. Fields past the sixth are counted but not stored, so the message
  // gives the true count.
  for (std::size_t start = 0;; ++count) {
    const std::size_t tab = line.find('\t', start);
    // When no tab is left, tab - start is huge and substr takes the rest of the line.
    if (count < fields.size()) fields[count] = line.substr(start, tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (++count != FieldCount)
    Refuse(lineNumber, "has " + std::to_string(count) +
                           " fields; a verse line has 6, parted by tabs: chapter, row, first "
                           "sample, last sample and the two half-lines");
  VerseLine verse;
  const auto chapter = Number(fields[0], ChapterCount - 1);
  if (!chapter)
    Refuse(lineNumber, "chapter \"" + std::string(fields[0]) + "\" is not a number from 0 to " +
                           std::to_string(ChapterCount - 1));
  // Capped at int32's largest so int(*row) fits. Zero is refused because rows start at 1.
  const auto row = Number(fields[1], std::numeric_limits<std::int32_t>::max());
  if (!row || *row == 0)
    Refuse(lineNumber, "row \"" + std::string(fields[1]) + "\" is not a number from 1 up");
  const auto first = Number(fields[2], std::numeric_limits<std::uint32_t>::max());
  const auto last = Number(fields[3], std::numeric_limits<std::uint32_t>::max());
  if (!first || !last)
    Refuse(lineNumber, "the first and last sample must be sample numbers, not \"" +
                           std::string(fields[2]) + "\" and \"" + std::string(fields[3]) + "\"");
  // Equal first and last is allowed: lastSample is inclusive, so the span is one sample.
  if (*last < *first)
    Refuse(lineNumber, "ends at sample " + std::to_string(*last) + ", before its first sample " +
                           std::to_string(*first));
  const auto firstHalf = Utf16(fields[4]);
  const auto secondHalf = Utf16(fields[5]);
  if (!firstHalf || !secondHalf)
    Refuse(lineNumber, "a half-line is not UTF-8 text without control characters");
  verse.chapter = int(*chapter);
  verse.row = int(*row);
  verse.firstSample = *first;
  verse.lastSample = *last;
  verse.firstHalf = std::move(*firstHalf);
  verse.secondHalf = std::move(*secondHalf);
  return verse;
}

}  // namespace

// An empty input, or one of comments only, gives no lines. A final LF adds no empty line, because
// the loop stops once start reaches the end.
std::vector<VerseLine> ParseVerseTable(std::string_view utf8) {
  std::vector<VerseLine> lines;
  int lineNumber = 0;
  for (std::size_t start = 0; start < utf8.size();) {
    const std::size_t end = utf8.find('\n', start);
    const std::string_view line =
        utf8.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? utf8.size() : end + 1;
    ++lineNumber;
    // Comments are skipped before the CR check, so a comment ending in CR is accepted.
    if (line.starts_with('#')) continue;
    if (line.ends_with('\r')) Refuse(lineNumber, "ends in CR; the table's lines end in LF alone");
    if (line.empty()) Refuse(lineNumber, "is empty; every line is a verse line or a # comment");
    VerseLine verse = ParseLine(line, lineNumber);
    // `previous` is the last verse line accepted; comments in between do not break a chapter's
    // run.
    const VerseLine* previous = lines.empty() ? nullptr : &lines.back();
    const bool sameChapter = previous && previous->chapter == verse.chapter;
    if (previous && verse.chapter < previous->chapter)
      Refuse(lineNumber, "chapter " + std::to_string(verse.chapter) + " follows chapter " +
                             std::to_string(previous->chapter) + "; the lines go by chapter");
    // Only a chapter going backwards is refused, so chapter numbers may skip (0 then 2). A
    // chapter's lines must be contiguous, and each new chapter restarts at row 1.
    const int expectedRow = sameChapter ? previous->row + 1 : 1;
    if (verse.row != expectedRow)
      Refuse(lineNumber, "chapter " + std::to_string(verse.chapter) + " row " +
                             std::to_string(verse.row) + " should be row " +
                             std::to_string(expectedRow) +
                             "; each chapter's rows go 1, 2, ... in order");
    lines.push_back(std::move(verse));
  }
  return lines;
}

// Fields go in the order ParseLine reads them, as plain decimals joined by tabs.
std::string FormatVerseLine(const VerseLine& line) {
  std::string text = std::to_string(line.chapter) + '\t' + std::to_string(line.row) + '\t' +
                     std::to_string(line.firstSample) + '\t' + std::to_string(line.lastSample) +
                     '\t';
  AppendUtf8(text, line.firstHalf);
  text += '\t';
  AppendUtf8(text, line.secondHalf);
  return text;
}

std::string FormatVerseTable(const std::vector<VerseLine>& lines) {
  std::string text(Columns);
  for (const VerseLine& line : lines) text += FormatVerseLine(line) + '\n';
  return text;
}

}  // namespace nadrasil
