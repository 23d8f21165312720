// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end test of reciting to the program: its learner and what it finds on the speaker.
//   listening_e2e_tool learner CHAPTER OUT.raw
//       writes a synthetic learner reciting the chapter, stalling after the first half-line of its
//       second verse (s16le, mono, 8000 Hz), and prints the truth: a line "half VERSE HALF FIRST
//       LAST RECITER_FIRST RECITER_LAST" for each half-line said and "stall VERSE FROM".
//   listening_e2e_tool prompt CHAPTER RECORDING.raw FROM_SECONDS TO_SECONDS
//       finds the sound in that stretch of a recording of the speaker and where in the chapter's
//       recitation it was played from: prints "SAMPLE CORRELATION SECONDS_HEARD", the recitation's
//       sample the sound's first second matches best, its normalised cross-correlation there, and
//       how long the sound lasted; "none" when the stretch is silent.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/content_store.h"
#include "content/recitation_clip.h"
#include "tests/support/synthetic_learner.h"

namespace {

using namespace nadrasil;
constexpr int Rate = 8000;

int Learner(int chapter, const char* out) {
  const testing::LearnerRecording learner =
      testing::MakeLearner(chapter, {"m3", 95, 30}, testing::Slip::Stall, 30, 31);
  std::ofstream(out, std::ios::binary)
      .write(reinterpret_cast<const char*>(learner.pcm.data()),
             std::streamsize(learner.pcm.size() * sizeof(std::int16_t)));
  for (const auto& half : learner.halfLines)
    std::printf("half %d %d %u %u %u %u\n", half.verse, half.half, half.first, half.last,
                half.reciterFirst, half.reciterLast);
  std::printf("stall %d %u\n", learner.slipVerse, learner.slipFrom);
  return 0;
}

int Prompt(int chapter, const char* path, double from, double to) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::int16_t> recording(bytes.size() / 2);
  std::copy(bytes.begin(), bytes.begin() + std::ptrdiff_t(recording.size() * 2),
            reinterpret_cast<char*>(recording.data()));
  const auto begin = std::min(recording.size(), std::size_t(from * Rate));
  const auto end = std::min(recording.size(), std::size_t(to * Rate));
  // The sound: from the first 20 ms stretch louder than -40 dB of full scale to the last.
  constexpr std::size_t Piece = Rate / 50;
  std::size_t first = end, last = begin;
  for (std::size_t at = begin; at + Piece <= end; at += Piece) {
    double power = 0;
    for (std::size_t i = at; i < at + Piece; ++i) power += double(recording[i]) * recording[i];
    if (std::sqrt(power / Piece) < 328) continue;
    first = std::min(first, at);
    last = at + Piece;
  }
  if (first >= last) {
    std::printf("none\n");
    return 0;
  }
  const ContentStore store;
  const PcmClip clip = DecodeClip(store.ClipOf(chapter));
  const std::size_t length = std::min<std::size_t>(Rate, last - first);
  const std::int16_t* heard = recording.data() + first;
  double heardPower = 0;
  for (std::size_t i = 0; i < length; ++i) heardPower += double(heard[i]) * heard[i];
  const auto correlationAt = [&](std::size_t at) {
    double product = 0, power = 0;
    for (std::size_t i = 0; i < length; ++i) {
      product += double(heard[i]) * clip.samples[at + i];
      power += double(clip.samples[at + i]) * clip.samples[at + i];
    }
    return power > 0 ? product / std::sqrt(power * heardPower) : 0;
  };
  // Every other lag, then the lags beside the best: speech at 8000 Hz changes within a sample.
  double best = -1;
  std::size_t bestAt = 0;
  for (std::size_t at = 0; at + length <= clip.samples.size(); at += 2)
    if (const double correlation = correlationAt(at); correlation > best)
      best = correlation, bestAt = at;
  for (const std::size_t at : {bestAt - 1, bestAt + 1})
    if (at + length <= clip.samples.size())
      if (const double correlation = correlationAt(at); correlation > best)
        best = correlation, bestAt = at;
  std::printf("%zu %.3f %.2f\n", bestAt, best, double(last - first) / Rate);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "learner" && argc == 4) return Learner(std::atoi(argv[2]), argv[3]);
  if (mode == "prompt" && argc == 6)
    return Prompt(std::atoi(argv[2]), argv[3], std::atof(argv[4]), std::atof(argv[5]));
  std::fprintf(stderr,
               "usage: listening_e2e_tool learner CHAPTER OUT.raw\n"
               "       listening_e2e_tool prompt CHAPTER RECORDING.raw FROM TO\n");
  return 2;
}
