// SPDX-License-Identifier: GPL-3.0-or-later
// Tells whether a recording of the speaker (raw: s16le, mono, 8000 Hz) holds what Windows' sound
// output under Wine should have played of a chapter's clip, and measures the dropouts that Wine's
// own sound path makes on a busy machine (see wine_hearing.h).
//   wine_hearing seconds CHAPTER                       prints the clip's length in seconds
//   wine_hearing once CHAPTER RECORDING.raw            the clip, once
//   wine_hearing stopped CHAPTER RECORDING.raw AFTER   Stop AFTER seconds into the clip
//   wine_hearing repeated CHAPTER RECORDING.raw AFTER  repeated, and Stop AFTER seconds in
//   wine_hearing slow CHAPTER RECORDING.raw            the clip once at three quarters of its speed
// Prints what it heard and a line "dropouts: ..." with the figures; exits 1 when a promise of the
// output was broken (each named on a line "FAIL: ...").
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/content_store.h"
#include "content/recitation_clip.h"
#include "tests/windows/wine_hearing.h"

namespace nadrasil::wine {
namespace {

constexpr double SlowStretch = 4.0 / 3.0;

std::vector<std::int16_t> ReadRaw(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                           static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
  return samples;
}

int Report(const Hearing& hearing) {
  std::printf("heard %zu of %zu pieces of 50 ms in their place (%.0f%%)\n", hearing.heard,
              hearing.Audible(),
              hearing.Audible() ? 100.0 * double(hearing.heard) / double(hearing.Audible()) : 0.0);
  std::printf(
      "dropouts: gaps=%zu silence_ms=%.0f lost_ms=%.0f unheard=%zu/%zu end_missing_ms=%.0f\n",
      hearing.gaps, hearing.gapSeconds * 1000, hearing.lostSeconds * 1000,
      hearing.Audible() - hearing.heard, hearing.Audible(), hearing.MissingAtEndSeconds() * 1000);
  for (const std::string& fault : hearing.faults) std::printf("FAIL: %s\n", fault.c_str());
  return hearing.faults.empty() ? 0 : 1;
}

int Main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  const std::vector<std::int16_t> clip =
      mode.empty() ? std::vector<std::int16_t>{}
                   : DecodeClip(ContentStore().ClipOf(std::atoi(argv[2]))).samples;
  if (mode == "seconds" && argc == 3) {
    std::printf("%.3f\n", double(clip.size()) / Rate);
    return 0;
  }
  const std::vector<std::int16_t> recording = argc > 3 ? ReadRaw(argv[3]) : decltype(clip){};
  std::printf("clip: %.3f s; recording: %.3f s\n", double(clip.size()) / Rate,
              double(recording.size()) / Rate);
  if (mode == "once" && argc == 4) return Report(Hear(clip, recording));
  if (mode == "stopped" && argc == 5)
    return Report(HearStopped(clip, recording, std::atof(argv[4])));
  if (mode == "repeated" && argc == 5) {
    const Hearing hearing = HearRepeated(clip, recording, std::atof(argv[4]));
    const std::size_t again = clip.size() + RepeatPause;
    std::printf("the second time: heard %zu of %zu pieces; the pause %+.0f ms from half a second\n",
                hearing.HeardFrom(again), hearing.AudibleFrom(again),
                hearing.ShiftAt(again).value_or(0) * 1000);
    return Report(hearing);
  }
  if (mode == "slow" && argc == 4) {
    const SlowHearing slow = HearSlowed(clip, recording, SlowStretch);
    std::printf(
        "slowed: %.3f times as long; fundamental %.4f of the clip's over %zu voiced windows; "
        "spectrum within %.2f dB, centroid %.4f of the clip's\n",
        slow.stretch, slow.pitchRatio, slow.voiced, slow.worstBandDecibels, slow.centroidRatio);
    for (const std::string& fault : slow.faults) std::printf("FAIL: %s\n", fault.c_str());
    return slow.faults.empty() ? 0 : 1;
  }
  std::fprintf(stderr,
               "usage: %s seconds CHAPTER | once CHAPTER RECORDING.raw | stopped CHAPTER "
               "RECORDING.raw AFTER | repeated CHAPTER RECORDING.raw AFTER | slow CHAPTER "
               "RECORDING.raw\n",
               argv[0]);
  return 2;
}

}  // namespace
}  // namespace nadrasil::wine

int main(int argc, char** argv) { return nadrasil::wine::Main(argc, argv); }
