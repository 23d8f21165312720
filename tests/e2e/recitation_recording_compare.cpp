// SPDX-License-Identifier: GPL-3.0-or-later
// Tells whether a recording of the speaker holds a chapter's whole recitation.
//   recitation_recording_compare --seconds CHAPTER       prints the clip's length in seconds
//   recitation_recording_compare --write CHAPTER OUT.raw  writes the decoded clip, to listen to
//   recitation_recording_compare CHAPTER RECORDING.raw   compares (raw: s16le, mono, 8000 Hz)
// The recording passes when, at the lag where it best matches the decoded clip, it holds every
// sample of the clip, from the first to the last, with a normalised cross-correlation of at
// least 0.9, and the clip's last audible quarter-second matches as well (the tail was not cut
// off). Lags that put part of the clip outside the recording are tried too, taking the recording
// as silent there, so that a recording that missed part of the clip is told apart from one that
// does not match at all.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "content/content_store.h"
#include "content/recitation_clip.h"

namespace nadrasil {
namespace {

constexpr double RequiredCorrelation = 0.9;
constexpr std::size_t Rate = 8000;
constexpr std::size_t TailWindow = Rate / 4;
constexpr std::size_t SilencePadding = Rate;

using Samples = std::vector<std::int16_t>;

Samples ReadRaw(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
  Samples samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                           static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
  return samples;
}

std::int64_t Dot(std::span<const std::int16_t> a, std::span<const std::int16_t> b) {
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::int32_t{a[i]} * b[i];
  return sum;
}

double Correlation(std::span<const std::int16_t> a, std::span<const std::int16_t> b) {
  const double energy = static_cast<double>(Dot(a, a)) * static_cast<double>(Dot(b, b));
  return energy > 0 ? static_cast<double>(Dot(a, b)) / std::sqrt(energy) : 0.0;
}

struct Match {
  std::size_t lag = 0;
  double correlation = -1;
};

// Tries every lag at which the whole clip lies inside the recording.
Match BestMatch(const Samples& clip, const Samples& recording) {
  const double clipEnergy = static_cast<double>(Dot(clip, clip));
  std::int64_t windowEnergy = Dot({recording.data(), clip.size()}, {recording.data(), clip.size()});
  Match best;
  for (std::size_t lag = 0; lag + clip.size() <= recording.size(); ++lag) {
    if (lag > 0) {
      const std::int32_t gone = recording[lag - 1];
      const std::int32_t come = recording[lag + clip.size() - 1];
      windowEnergy += std::int64_t{come} * come - std::int64_t{gone} * gone;
    }
    if (windowEnergy <= 0) continue;
    const double correlation =
        static_cast<double>(Dot(clip, {recording.data() + lag, clip.size()})) /
        std::sqrt(clipEnergy * static_cast<double>(windowEnergy));
    if (correlation > best.correlation) best = {lag, correlation};
  }
  return best;
}

// Start of the clip's last quarter-second window that carries sound (a hundredth of the clip's
// mean energy or more).
std::size_t LastAudibleWindow(const Samples& clip) {
  const double meanEnergy = static_cast<double>(Dot(clip, clip)) / clip.size();
  for (std::size_t end = clip.size(); end >= TailWindow; end -= TailWindow / 2) {
    const std::span<const std::int16_t> window(clip.data() + end - TailWindow, TailWindow);
    if (static_cast<double>(Dot(window, window)) / TailWindow >= meanEnergy / 100)
      return end - TailWindow;
  }
  return 0;
}

int Compare(int chapter, const char* recordingPath) {
  const Samples clip = DecodeClip(ContentStore().ClipOf(chapter)).samples;
  const Samples recorded = ReadRaw(recordingPath);
  std::printf("clip: %zu samples (%.3f s); recording: %zu samples (%.3f s)\n", clip.size(),
              double(clip.size()) / Rate, recorded.size(), double(recorded.size()) / Rate);
  Samples recording(SilencePadding, 0);
  recording.insert(recording.end(), recorded.begin(), recorded.end());
  recording.insert(recording.end(), SilencePadding, 0);

  const Match match = BestMatch(clip, recording);
  const auto lag =
      static_cast<std::ptrdiff_t>(match.lag) - static_cast<std::ptrdiff_t>(SilencePadding);
  std::printf("best lag: %td samples (%.3f s); correlation over the whole clip: %.4f\n", lag,
              double(lag) / Rate, match.correlation);

  const std::size_t tail = LastAudibleWindow(clip);
  const double tailCorrelation = Correlation({clip.data() + tail, TailWindow},
                                             {recording.data() + match.lag + tail, TailWindow});
  std::printf("last audible quarter-second (%.3f to %.3f s): correlation %.4f\n",
              double(tail) / Rate, double(tail + TailWindow) / Rate, tailCorrelation);

  const bool matches = match.correlation >= RequiredCorrelation;
  const bool whole = lag >= 0 && static_cast<std::size_t>(lag) + clip.size() <= recorded.size();
  const bool tailKept = tailCorrelation >= RequiredCorrelation;
  if (!matches) std::printf("FAIL: the recording does not match the clip\n");
  if (!whole) std::printf("FAIL: part of the clip lies outside the recording\n");
  if (!tailKept) std::printf("FAIL: the end of the clip is missing from the recording\n");
  return matches && whole && tailKept ? 0 : 1;
}

}  // namespace
}  // namespace nadrasil

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--seconds") {
    const auto clip = nadrasil::DecodeClip(nadrasil::ContentStore().ClipOf(std::atoi(argv[2])));
    std::printf("%.3f\n", double(clip.samples.size()) / clip.sampleRate);
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "--write") {
    const auto clip = nadrasil::DecodeClip(nadrasil::ContentStore().ClipOf(std::atoi(argv[2])));
    std::ofstream(argv[3], std::ios::binary)
        .write(reinterpret_cast<const char*>(clip.samples.data()),
               static_cast<std::streamsize>(clip.samples.size() * sizeof(std::int16_t)));
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: %s CHAPTER RECORDING.raw | --seconds CHAPTER | --write CHAPTER OUT\n",
                 argv[0]);
    return 2;
  }
  return nadrasil::Compare(std::atoi(argv[1]), argv[2]);
}
