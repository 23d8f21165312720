// SPDX-License-Identifier: GPL-3.0-or-later
// What opening a window costs in decoding: the main art at start-up, and a chapter's verse
// picture, commentary and (on the first activation of its control) recitation.
#include <benchmark/benchmark.h>

#include "content/book_search.h"
#include "content/content_store.h"
#include "content/recitation_clip.h"

namespace nadrasil {
namespace {

const ContentStore& Store() {
  static const ContentStore store;
  return store;
}

void MainArtImage(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Store().MainArtImage());
}
BENCHMARK(MainArtImage)->Unit(benchmark::kMillisecond);

void VerseImageOf(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(Store().VerseImageOf(static_cast<int>(state.range(0))));
}
BENCHMARK(VerseImageOf)->Arg(0)->Arg(17)->Unit(benchmark::kMillisecond);

void CommentaryOf(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Store().CommentaryOf(4));  // the longest
}
BENCHMARK(CommentaryOf);

// Chapter 2 has the longest clip, chapter 17 the shortest.
void DecodeClipOf(benchmark::State& state) {
  const Bytes clip = Store().ClipOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(DecodeClip(clip));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(clip.size() - 68) / 64 *
                          512);
}
BENCHMARK(DecodeClipOf)->Arg(2)->Arg(17)->Unit(benchmark::kMillisecond);

// A search of the whole book as the search window runs it on each key typed: a common word found
// in many chapters, a rare one, and one found nowhere.
void SearchWholeBook(benchmark::State& state) {
  static const SearchableBook book(BookSearchSources(Store()));
  const std::u16string_view queries[] = {u"الهمز", u"التعريف", u"غيرموجود"};
  const std::u16string_view query = queries[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(book.Find(query));
}
BENCHMARK(SearchWholeBook)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nadrasil

BENCHMARK_MAIN();
