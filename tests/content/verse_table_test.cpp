// SPDX-License-Identifier: GPL-3.0-or-later
// The verse table's text: what it reads, what it refuses and where, and what it writes back.
#include "content/verse_table.h"

#include <gtest/gtest.h>

#include <string>

#include "content/content_error.h"

namespace nadrasil {
namespace {

constexpr std::string_view Header = "# chapter\trow\tfirst\tlast\tfirst half\tsecond half\n";

TEST(VerseTable, ReadsLinesSkippingCommentsAndDecodingTheHalfLines) {
  const std::string text = std::string(Header) +
                           "0\t1\t0\t15999\t\xD8\xA8\xD9\x8E\t\xF0\x9F\x98\x80\n"
                           "# a comment between lines\n"
                           "0\t2\t16000\t4294967295\t\t\n"
                           "21\t1\t7\t9\tx y\t\n";
  const std::vector<VerseLine> lines = ParseVerseTable(text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (VerseLine{0, 1, 0, 15999, u"\u0628\u064E", u"\U0001F600"}));
  EXPECT_EQ(lines[1], (VerseLine{0, 2, 16000, 4294967295u, u"", u""}));
  EXPECT_EQ(lines[2], (VerseLine{21, 1, 7, 9, u"x y", u""}));
  EXPECT_TRUE(ParseVerseTable(Header).empty());
  EXPECT_TRUE(ParseVerseTable("").empty());
  // The last line's LF may be missing.
  EXPECT_EQ(ParseVerseTable("5\t1\t1\t2\t\t").size(), 1u);
}

// The edges of each form, just inside what the reader refuses: the first code point of two, three
// and four bytes, the last below and the first above the surrogates, the last code point.
TEST(VerseTable, ReadsTheCodePointsAtTheEdgesOfEachForm) {
  const std::string text =
      "1\t1\t0\t9\t\xC2\xA0\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\t"
      "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\x7E\n";
  const std::vector<VerseLine> lines = ParseVerseTable(text);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].firstHalf, u"\u00A0\u0800\uD7FF\uE000\uFFFD");
  EXPECT_EQ(lines[0].secondHalf, u"\U00010000\U0010FFFF~");
}

TEST(VerseTable, WritesWhatItReadsBack) {
  const std::vector<VerseLine> lines{{3, 1, 100, 200, u"\u0648\u064E\u0627", u"\U0001F600"},
                                     {3, 2, 300, 400, u"", u"\u0628"},
                                     {4, 1, 0, 0, u"", u""}};
  const std::string text = FormatVerseTable(lines);
  EXPECT_TRUE(text.starts_with("# chapter\t"));
  EXPECT_EQ(ParseVerseTable(text), lines);
  EXPECT_EQ(FormatVerseLine(lines[1]), "3\t2\t300\t400\t\t\xD8\xA8");
}

struct BrokenTable {
  const char* what;
  std::string text;
  int line;            // the line the refusal names
  const char* saying;  // part of its message
};

class RefusedTable : public ::testing::TestWithParam<BrokenTable> {};

TEST_P(RefusedTable, NamesTheLineAndTheFault) {
  const BrokenTable& broken = GetParam();
  try {
    ParseVerseTable(broken.text);
    FAIL() << "accepted";
  } catch (const ContentError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("line " + std::to_string(broken.line) + ":"), std::string::npos)
        << message;
    EXPECT_NE(message.find(broken.saying), std::string::npos) << message;
  }
}

const std::string Good = std::string(Header) + "2\t1\t10\t20\t\t\n";

INSTANTIATE_TEST_SUITE_P(
    VerseTable, RefusedTable,
    ::testing::Values(
        BrokenTable{"five fields", Good + "2\t2\t30\t40\t\n", 3, "has 5 fields"},
        BrokenTable{"seven fields", Good + "2\t2\t30\t40\t\t\t\n", 3, "has 7 fields"},
        BrokenTable{"spaces for tabs", "2 1 10 20  \n", 1, "has 1 fields"},
        BrokenTable{"chapter 22", "22\t1\t10\t20\t\t\n", 1, "chapter \"22\""},
        BrokenTable{"signed chapter", "+2\t1\t10\t20\t\t\n", 1, "chapter \"+2\""},
        BrokenTable{"row 0", "2\t0\t10\t20\t\t\n", 1, "row \"0\""},
        BrokenTable{"sample past 32 bits", "2\t1\t10\t4294967296\t\t\n", 1, "\"4294967296\""},
        BrokenTable{"sample not a number", "2\t1\t1e3\t2000\t\t\n", 1, "\"1e3\""},
        BrokenTable{"span backwards", "2\t1\t20\t10\t\t\n", 1, "before its first sample 20"},
        BrokenTable{"CR LF", "2\t1\t10\t20\t\t\r\n", 1, "ends in CR"},
        BrokenTable{"blank line", Good + "\n2\t2\t30\t40\t\t\n", 3, "is empty"},
        BrokenTable{"row skipped", Good + "2\t3\t30\t40\t\t\n", 3, "should be row 2"},
        BrokenTable{"row repeated", Good + "2\t1\t30\t40\t\t\n", 3, "should be row 2"},
        BrokenTable{"chapter starts at row 2", Good + "3\t2\t30\t40\t\t\n", 3, "should be row 1"},
        BrokenTable{"chapters out of order", Good + "1\t1\t30\t40\t\t\n", 3, "follows chapter 2"},
        BrokenTable{"Latin-1 text", "2\t1\t10\t20\t\xE9\t\n", 1, "not UTF-8"},
        // '/' in two, three and four bytes; U+07FF and U+FFFF one byte too long.
        BrokenTable{"overlong slash", "2\t1\t10\t20\t\xC0\xAF\t\n", 1, "not UTF-8"},
        BrokenTable{"overlong slash in three", "2\t1\t10\t20\t\xE0\x80\xAF\t\n", 1, "not UTF-8"},
        BrokenTable{"overlong slash in four", "2\t1\t10\t20\t\xF0\x80\x80\xAF\t\n", 1, "not UTF-8"},
        BrokenTable{"overlong U+07FF", "2\t1\t10\t20\t\xE0\x9F\xBF\t\n", 1, "not UTF-8"},
        BrokenTable{"overlong U+FFFF", "2\t1\t10\t20\t\xF0\x8F\xBF\xBF\t\n", 1, "not UTF-8"},
        // The first and the last surrogate, U+D800 and U+DFFF.
        BrokenTable{"surrogate", "2\t1\t10\t20\t\xED\xA0\x80\t\n", 1, "not UTF-8"},
        BrokenTable{"last surrogate", "2\t1\t10\t20\t\xED\xBF\xBF\t\n", 1, "not UTF-8"},
        // U+110000, one past the last code point, and the largest a four-byte form can hold.
        BrokenTable{"past U+10FFFF", "2\t1\t10\t20\t\xF4\x90\x80\x80\t\n", 1, "not UTF-8"},
        BrokenTable{"four bytes at most", "2\t1\t10\t20\t\xF7\xBF\xBF\xBF\t\n", 1, "not UTF-8"},
        BrokenTable{"cut short", "2\t1\t10\t20\t\xD8\t\n", 1, "not UTF-8"},
        BrokenTable{"control character", "2\t1\t10\t20\t\x01\t\n", 1, "control"},
        BrokenTable{"delete", "2\t1\t10\t20\t\x7F\t\n", 1, "control"},
        // U+0080 and U+009F, the first and last of the second block of controls.
        BrokenTable{"C1 control", "2\t1\t10\t20\t\xC2\x80\t\n", 1, "control"},
        BrokenTable{"last C1 control", "2\t1\t10\t20\t\xC2\x9F\t\n", 1, "control"}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
}  // namespace nadrasil
