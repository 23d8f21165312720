// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's in-process work side by side with its floor, on the same bytes: decoding all 22
// recitation clips (DecodeClip against a bare libavcodec loop over the same 64-byte blocks) and
// all 23 JPEG pictures (the content store's decoder against bare libjpeg-turbo). Run with
// --benchmark_enable_random_interleaving=true and repetitions so that the machine's drift falls
// on both alike; the "min" and "median" rows are the figures to read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/floors/bare_jpeg.h"
#include "bench/floors/bare_wma.h"
#include "content/content_store.h"
#include "content/decoders.h"
#include "content/recitation_clip.h"

namespace nadrasil {
namespace {

const ContentStore& Store() {
  static const ContentStore store;
  return store;
}

std::vector<Bytes> Clips() {
  std::vector<Bytes> clips;
  for (int chapter = 0; chapter < ChapterCount; ++chapter) clips.push_back(Store().ClipOf(chapter));
  return clips;
}

std::vector<Bytes> Pictures() {
  std::vector<Bytes> pictures{Store().AssetBytes({AssetKind::MainArt})};
  for (int chapter = 0; chapter < ChapterCount; ++chapter)
    pictures.push_back(Store().AssetBytes({AssetKind::VerseImage, chapter}));
  return pictures;
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void AllClips_DecodeClip(benchmark::State& state) {
  const auto clips = Clips();
  for (auto _ : state)
    for (Bytes clip : clips) benchmark::DoNotOptimize(DecodeClip(clip));
}
void AllClips_BareLibavcodec(benchmark::State& state) {
  const auto clips = Clips();
  for (auto _ : state)
    for (Bytes clip : clips)
      benchmark::DoNotOptimize(floors::BareDecodeWma(clip.data(), clip.size()));
}
void AllPictures_DecodeJpeg(benchmark::State& state) {
  const auto pictures = Pictures();
  for (auto _ : state)
    for (Bytes picture : pictures) benchmark::DoNotOptimize(DecodeJpeg(picture));
}
void AllPictures_BareLibjpegTurbo(benchmark::State& state) {
  const auto pictures = Pictures();
  for (auto _ : state)
    for (Bytes picture : pictures)
      benchmark::DoNotOptimize(floors::BareDecodeJpeg(picture.data(), picture.size()));
}

#define NADRASIL_FLOOR_BENCHMARK(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min)

NADRASIL_FLOOR_BENCHMARK(AllClips_DecodeClip);
NADRASIL_FLOOR_BENCHMARK(AllClips_BareLibavcodec);
NADRASIL_FLOOR_BENCHMARK(AllPictures_DecodeJpeg);
NADRASIL_FLOOR_BENCHMARK(AllPictures_BareLibjpegTurbo);

}  // namespace
}  // namespace nadrasil

BENCHMARK_MAIN();
