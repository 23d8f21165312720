// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/text_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/book_search.h"
#include "content/content_store.h"

namespace nadrasil {
namespace {

struct MatchCase {
  const char* what;
  std::u16string text;
  std::u16string query;
  std::vector<TextRange> expected;  // offsets into text, written out by hand
};

// The texts spell the letters out by code point where a mark or a form is the point of the case.
TEST(TextSearch, MatchesAsAReaderTypes) {
  // clang-format off
  const MatchCase cases[] = {
    {"plain word", u"قال الناظم", u"الناظم", {{4, 10}}},
    {"part of a word", u"قال الناظم", u"ناظ", {{6, 9}}},
    {"tatweel in the text", u"الحكــم", u"الحكم", {{0, 7}}},
    {"tatweel in the query", u"الحكم", u"الحكـم", {{0, 5}}},
    // مَدّ : fatha after meem, shadda after dal; the match takes the trailing shadda with it.
    {"harakat in the text", u"\u0645\u064E\u062F\u0651 \u0627", u"مد", {{0, 4}}},
    {"harakat in the query", u"مد", u"\u0645\u064E\u062F\u0651", {{0, 2}}},
    {"superscript alef ignored", u"\u0647\u0670\u0630\u0627", u"هذا", {{0, 4}}},
    {"hamza above matches bare alef", u"أحكام", u"احكام", {{0, 5}}},
    {"hamza below matches bare alef", u"إدغام", u"ادغام", {{0, 5}}},
    {"madda matches bare alef", u"القرآن", u"القران", {{0, 6}}},
    {"bare alef matches madda", u"القران", u"القرآن", {{0, 6}}},
    // ٱلحمد : the opening alef is an alef wasla (U+0671), as the Qur'an's script writes it.
    {"alef wasla matches bare alef", u"\u0671\u0644\u062D\u0645\u062F", u"الحمد", {{0, 5}}},
    {"bare alef matches alef wasla", u"الحمد", u"\u0671\u0644\u062D\u0645\u062F", {{0, 5}}},
    {"alef forms match each other", u"أإآ\u0671", u"\u0671آأإ", {{0, 4}}},
    {"alef maqsura matches yeh", u"موسى", u"موسي", {{0, 4}}},
    {"yeh matches alef maqsura", u"فيه", u"فىه", {{0, 3}}},
    {"teh marbuta matches heh", u"الهمزة", u"الهمزه", {{0, 6}}},
    {"heh matches teh marbuta", u"الهمزه", u"الهمزة", {{0, 6}}},
    {"every place, in order", u"مد ومد", u"مد", {{0, 2}, {4, 6}}},
    {"no overlaps", u"ااا", u"اا", {{0, 2}}},
    {"across line ends only as typed", u"قال\r\nالناظم", u"الناظم", {{5, 11}}},
    {"no match", u"قال الناظم", u"الشاطبي", {}},
    {"other letters stay apart", u"حكم", u"خكم", {}},
    {"waw with hamza is not waw", u"سؤال", u"سوال", {}},
    {"empty query", u"قال", u"", {}},
    {"only marks in the query", u"قال", u"\u064E\u0640", {}},
    {"empty text", u"", u"قال", {}},
    {"Latin in either case", u"Nadrasil", u"nadRASIL", {{0, 8}}},
  };
  // clang-format on
  for (const MatchCase& c : cases)
    EXPECT_EQ(SearchableText(c.text).Find(c.query), c.expected) << c.what;
}

TEST(BookSearch, NamesTheLineAndWhereInItTheMatchIs) {
  std::vector<SearchSource> sources;
  sources.push_back({0, SearchSource::Kind::Commentary, 0, u"أول\r\nالثاني فيه مد\r\n"});
  sources.push_back({5, SearchSource::Kind::Verse, 2, u"مَدّ"});
  const SearchableBook book(std::move(sources));
  const std::vector<BookHit> hits = book.Find(u"مد");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].source, 0u);
  EXPECT_EQ(hits[0].line, 1);
  EXPECT_EQ(hits[0].lineText, u"الثاني فيه مد");
  EXPECT_EQ(hits[0].inLine, (TextRange{11, 13}));
  EXPECT_EQ(hits[0].inText, (TextRange{16, 18}));
  EXPECT_EQ(hits[1].source, 1u);
  EXPECT_EQ(hits[1].line, 0);
  EXPECT_EQ(hits[1].inLine, (TextRange{0, 4}));
  EXPECT_TRUE(book.Find(u"").empty());
}

// A hit's place: the stretch of the commentary line it covers, or the verse it is in; nothing
// where the source names a chapter or row the book has not.
TEST(BookSearch, APlaceFoundIsTheCommentaryStretchOrTheVerse) {
  std::vector<SearchSource> sources;
  sources.push_back({0, SearchSource::Kind::Commentary, 0, u"أول\r\nالثاني فيه مد\r\n"});
  sources.push_back({5, SearchSource::Kind::Verse, 2, u"مَدّ"});
  sources.push_back({22, SearchSource::Kind::Commentary, 0, u"مد"});
  sources.push_back({5, SearchSource::Kind::Verse, 6, u"مد"});
  const SearchableBook book(std::move(sources));
  const std::vector<BookHit> hits = book.Find(u"مد");
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(book.PlaceOf(hits[0]), BookPlace::At(0, CommentaryPlace{1, 11, 13}));
  EXPECT_EQ(book.PlaceOf(hits[1]), BookPlace::At(5, VersePlace{2}));
  EXPECT_EQ(book.PlaceOf(hits[2]), std::nullopt) << "chapter 22";
  EXPECT_EQ(book.PlaceOf(hits[3]), std::nullopt) << "row 6";
}

// The shipped commentaries: chapter 3's second line writes "التـعريف" with a tatweel; typed
// plainly, it is found there.
TEST(BookSearch, FindsTheBookWordsTypedPlainly) {
  const ContentStore store;
  const SearchableBook book(BookSearchSources(store));
  bool found = false;
  for (const BookHit& hit : book.Find(u"التعريف")) {
    if (book.Source(hit.source).chapter != 3) continue;
    found = true;
    EXPECT_EQ(hit.line, 1);
    EXPECT_EQ(hit.lineText.substr(hit.inLine.begin, hit.inLine.end - hit.inLine.begin),
              u"التـعريف");
  }
  EXPECT_TRUE(found);
}

// The shipped verse table: the first verse of the introduction opens with "بَدَأْتُ", found typed
// plainly, with a bare alef; every one of the 64 verse lines and the 22 commentaries is searched.
TEST(BookSearch, FindsTheShippedVersesTypedPlainly) {
  const ContentStore store;
  const SearchableBook book(BookSearchSources(store));
  EXPECT_EQ(book.SourceCount(), 22u + 64u);
  const std::vector<BookHit> hits = book.Find(u"بدات");
  ASSERT_FALSE(hits.empty());
  const SearchSource& first = book.Source(hits.front().source);
  EXPECT_EQ(first.kind, SearchSource::Kind::Verse);
  EXPECT_EQ(first.chapter, 0);
  EXPECT_EQ(first.row, 1);
  EXPECT_EQ(hits.front().inLine.begin, 0u);
}

// Where the verse table has a verse's text, the search looks through it too, before the chapter's
// commentary; rows without text add nothing.
TEST(BookSearch, LooksThroughTheVerseTextsTheTableHas) {
  AssetTable assets = EmbeddedAssets();
  const std::string table =
      "# chapter\trow\tfirst\tlast\tfirst half-line\tsecond half-line\n"
      "4\t1\t0\t7999\tوَالنُّونُ سَاكِنَةٌ\tعِنْدَ اللَّامِ\n"
      "4\t2\t8000\t9999\t\t\n";
  assets[*AssetIndex({AssetKind::VerseTable})] =
      Bytes(reinterpret_cast<const std::uint8_t*>(table.data()), table.size());
  const ContentStore store(assets);
  const SearchableBook book(BookSearchSources(store));
  EXPECT_EQ(book.SourceCount(), 23u);
  const std::vector<BookHit> hits = book.Find(u"عند اللام");
  ASSERT_FALSE(hits.empty());
  const SearchSource& source = book.Source(hits.front().source);
  EXPECT_EQ(source.kind, SearchSource::Kind::Verse);
  EXPECT_EQ(source.chapter, 4);
  EXPECT_EQ(source.row, 1);
  EXPECT_EQ(hits.front().lineText.substr(hits.front().inLine.begin), u"عِنْدَ اللَّامِ");
}

}  // namespace
}  // namespace nadrasil
