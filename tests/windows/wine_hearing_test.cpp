// SPDX-License-Identifier: GPL-3.0-or-later
// The judgement of what Wine's sound output delivered, on recordings made here from a shipped
// clip: with the dropouts a busy machine makes (silences put in, the end cut off) it must pass and
// measure them as they were made; with a fault of the output (pieces out of order, a piece twice,
// sound after the end or after Stop, another clip, no repeat, no slowing, another voice) it must
// fail.
#include "tests/windows/wine_hearing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "audio/stretched_clip.h"
#include "content/content_store.h"
#include "content/recitation_clip.h"

namespace nadrasil::wine {
namespace {

using Samples = std::vector<std::int16_t>;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr int Chapter = 17;

const Samples& Clip(int chapter = Chapter) {
  static const Samples clip17 = DecodeClip(ContentStore().ClipOf(Chapter)).samples;
  static const Samples clip5 = DecodeClip(ContentStore().ClipOf(5)).samples;
  return chapter == Chapter ? clip17 : clip5;
}

std::size_t At(double seconds) { return std::size_t(seconds * Rate); }

Samples Silence(double seconds) { return Samples(At(seconds), 0); }

Samples Part(const Samples& sound, double from, double to) {
  return Samples(sound.begin() + std::ptrdiff_t(At(from)),
                 sound.begin() + std::ptrdiff_t(std::min(At(to), sound.size())));
}

Samples Joined(std::initializer_list<Samples> parts) {
  Samples all;
  for (const Samples& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A recording as Wine makes it on a busy machine: silence before, the clip with a silence put in
// at each of `gaps` (where in the clip, how long), cut off `cutEnd` seconds before its end, and
// silence after.
struct Gap {
  double at, seconds;
};
Samples Recorded(const Samples& clip, std::vector<Gap> gaps, double cutEnd = 0) {
  Samples recording = Silence(1.3);
  double from = 0;
  const double end = double(clip.size()) / Rate - cutEnd;
  for (const Gap& gap : gaps) {
    recording = Joined({recording, Part(clip, from, gap.at), Silence(gap.seconds)});
    from = gap.at;
  }
  return Joined({recording, Part(clip, from, end), Silence(2)});
}

// The sound with a little noise added, 30 dB under it.
Samples Noisy(Samples sound) {
  std::uint32_t state = 1;
  for (std::int16_t& sample : sound) {
    state = state * 1664525 + 1013904223;
    sample = std::int16_t(std::clamp(int(sample) + int(state >> 24) - 128, -32768, 32767));
  }
  return sound;
}

// The clip played faster or slower as a tape would: its pitch moves with its speed.
Samples Resampled(const Samples& clip, double speed) {
  Samples out(std::size_t(double(clip.size()) / speed));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double at = double(i) * speed;
    const auto before = std::size_t(at);
    const double after = before + 1 < clip.size() ? clip[before + 1] : 0;
    out[i] =
        std::int16_t(std::lround(clip[before] + (at - double(before)) * (after - clip[before])));
  }
  return out;
}

std::string Faults(const Hearing& hearing) {
  std::string all;
  for (const std::string& fault : hearing.faults) all += fault + "; ";
  return all;
}

TEST(WineHearing, DropoutsOfABusyMachineAreMeasuredNotFailed) {
  const Hearing clean = Hear(Clip(), Recorded(Clip(), {}));
  EXPECT_THAT(clean.faults, IsEmpty()) << Faults(clean);
  EXPECT_EQ(clean.heard, clean.Audible());
  EXPECT_EQ(clean.gaps, 0u);

  // Four silences of 200 ms in all, and the clip's last quarter-second of sound cut off (it ends
  // at 8.30 s, and 0.66 s of silence follow).
  const std::vector<Gap> gaps{{1.313, 0.02}, {3.127, 0.03}, {5.561, 0.05}, {7.219, 0.1}};
  const Hearing busy = Hear(Clip(), Recorded(Clip(), gaps, 0.25 + 0.66));
  EXPECT_THAT(busy.faults, IsEmpty()) << Faults(busy);
  EXPECT_EQ(busy.gaps, 4u);
  EXPECT_NEAR(busy.gapSeconds, 0.2, 0.005);
  EXPECT_NEAR(busy.lostSeconds, 0, 0.005);
  EXPECT_NEAR(busy.MissingAtEndSeconds(), 0.25, 0.05 + 1e-9);
  EXPECT_GE(busy.heard, busy.Audible() - 4 - 5);  // a piece or two spoilt by each, and the end

  // The sound warped for a moment (a few hundredths of a second played a little fast).
  const Hearing warped =
      Hear(Clip(), Joined({Silence(1), Part(Clip(), 0, 4.6), Resampled(Part(Clip(), 4.6, 4.7), 1.1),
                           Part(Clip(), 4.7, 20), Silence(2)}));
  EXPECT_THAT(warped.faults, IsEmpty()) << Faults(warped);
}

TEST(WineHearing, SoundLeftOutIsMeasured) {
  const Samples& clip = Clip();
  const Hearing hearing =
      Hear(clip, Joined({Silence(1), Part(clip, 0, 4.51), Part(clip, 4.81, 20), Silence(2)}));
  EXPECT_THAT(hearing.faults, IsEmpty()) << Faults(hearing);
  EXPECT_NEAR(hearing.lostSeconds, 0.3, 0.005);

  // Silence in place of 120 ms of sound: nothing moved, three pieces not heard.
  const Hearing silenced = Hear(clip, Joined({Silence(1), Part(clip, 0, 5.51), Silence(0.12),
                                              Part(clip, 5.63, 20), Silence(2)}));
  EXPECT_THAT(silenced.faults, IsEmpty()) << Faults(silenced);
  EXPECT_EQ(silenced.gaps, 0u);
  EXPECT_EQ(silenced.Audible() - silenced.heard, 3u);
}

struct Fault {
  const char* name;
  Samples recording;
  const char* said;
};

Samples BuffersSwapped(const Samples& clip) {
  Samples swapped = Silence(1);
  for (double at = 0; at < double(clip.size()) / Rate; at += 0.2)
    swapped = Joined({swapped, Part(clip, at + 0.1, at + 0.2), Part(clip, at, at + 0.1)});
  return Joined({swapped, Silence(2)});
}

Samples FirstSecondBackwards(const Samples& clip) {
  Samples backwards = Silence(1);
  for (double at = 0.9; at >= 0; at -= 0.1)
    backwards = Joined({backwards, Part(clip, at, at + 0.1)});
  return Joined({backwards, Part(clip, 1, 20), Silence(2)});
}

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class WineHearingFault : public ::testing::TestWithParam<Fault> {};

TEST_P(WineHearingFault, Fails) {
  const Hearing hearing = Hear(Clip(), GetParam().recording);
  EXPECT_THAT(Faults(hearing), HasSubstr(GetParam().said));
}

// Where chapter 17's clip is loud: a fault there is heard.
constexpr double Loud = 5.5;

const Samples& C = Clip();
INSTANTIATE_TEST_SUITE_P(
    OutputFaults, WineHearingFault,
    ::testing::Values(
        // The output's 100 ms buffers played two by two the wrong way round; a quarter-second,
        // and a second, out of order.
        Fault{"BuffersSwapped", BuffersSwapped(C), "out of order"},
        // The first second queued at once, its buffers the wrong way round.
        Fault{"FirstSecondBackwards", FirstSecondBackwards(C), "other sound were heard"},
        Fault{"ChunksSwapped",
              Joined({Silence(1), Part(C, 0, Loud), Part(C, Loud + 0.3, Loud + 0.6),
                      Part(C, Loud, Loud + 0.3), Part(C, Loud + 0.6, 20), Silence(2)}),
              "out of order"},
        Fault{"SecondsSwapped",
              Joined({Silence(1), Part(C, 0, Loud), Part(C, Loud + 1, Loud + 2),
                      Part(C, Loud, Loud + 1), Part(C, Loud + 2, 20), Silence(2)}),
              "out of place"},
        Fault{"HalvesSwapped", Joined({Silence(1), Part(C, 4.5, 20), Part(C, 0, 4.5), Silence(2)}),
              "out of place"},
        // A buffer played twice, even with a dropout's silence around it.
        Fault{"BufferTwice",
              Joined({Silence(1), Part(C, 0, Loud + 0.1), Part(C, Loud, 20), Silence(2)}),
              "out of place"},
        Fault{"BufferTwiceAfterASilence",
              Joined({Silence(1), Part(C, 0, Loud + 0.1), Silence(0.05), Part(C, Loud, 20),
                      Silence(2)}),
              "out of place"},
        // The clip went on: heard again after its end.
        Fault{"PlayedOnAfterTheEnd", Joined({Silence(1), C, Silence(0.5), Part(C, 0, 2)}),
              "out of place"},
        Fault{"NoiseInADropout",
              Joined({Silence(1), Part(C, 0, 5), Samples(At(0.05), 3000), Part(C, 5, 20),
                      Silence(2)}),
              "out of place"},
        Fault{"AnotherClip", Joined({Silence(1), Clip(5), Silence(2)}), "none of it was heard"},
        Fault{"Nothing", Silence(12), "none of it was heard"},
        Fault{"OnlyTheStart", Joined({Silence(1), Part(C, 0, 1.5), Silence(9)}),
              "too little of it was heard"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WineHearing, StopEndsTheSound) {
  const Hearing stopped =
      HearStopped(Clip(), Joined({Silence(1), Part(Clip(), 0, 1.9), Silence(3)}), 2);
  EXPECT_THAT(stopped.faults, IsEmpty()) << Faults(stopped);
  const Hearing wentOn =
      HearStopped(Clip(), Joined({Silence(1), Part(Clip(), 0, 5), Silence(3)}), 2);
  EXPECT_THAT(Faults(wentOn), HasSubstr("out of place"));
}

TEST(WineHearing, ARepeatedClipComesAgainUntilStop) {
  const Samples& clip = Clip();
  const std::size_t again = clip.size() + RepeatPause;
  // Again after half a second, with a dropout, and stopped 13 s in; the first hearing a little
  // noisier than the second, which then matches the clip better.
  const Hearing repeated =
      HearRepeated(clip,
                   Joined({Silence(1), Noisy(clip), Silence(0.5), Part(clip, 0, 1.713),
                           Silence(0.04), Part(clip, 1.713, 3.5), Silence(3)}),
                   13);
  EXPECT_THAT(repeated.faults, IsEmpty()) << Faults(repeated);
  EXPECT_GE(repeated.HeardFrom(again) * 2, repeated.AudibleFrom(again));
  EXPECT_EQ(repeated.gaps, 1u);

  const Hearing once = HearRepeated(clip, Joined({Silence(1), clip, Silence(5)}), 13);
  EXPECT_THAT(Faults(once), HasSubstr("not heard again"));
  const Hearing notStopped =
      HearRepeated(clip, Joined({Silence(1), clip, Silence(0.5), clip, Silence(1)}), 13);
  EXPECT_THAT(Faults(notStopped), HasSubstr("out of place"));
  const Hearing noPause =
      HearRepeated(clip, Joined({Silence(1), clip, Part(clip, 0, 3.5), Silence(3)}), 13);
  EXPECT_THAT(Faults(noPause), HasSubstr("pause"));
}

// The clip slowed with its pitch kept, by the same stretcher the output uses (its own tests show
// it keeps the voice); with and without a dropout's silences.
Samples Slowed(double speed) {
  StretchedClip stretched(
      std::make_shared<const PcmClip>(DecodeClip(ContentStore().ClipOf(Chapter))), speed);
  Samples out(Clip().size() * 2);
  out.resize(stretched.Read(out));
  return out;
}

TEST(WineHearing, SlowedMeansLongerInTheSameVoice) {
  const Samples slowed = Slowed(0.75);
  const SlowHearing slow = HearSlowed(Clip(), Joined({Silence(1), slowed, Silence(2)}), 4.0 / 3);
  EXPECT_THAT(slow.faults, IsEmpty());
  EXPECT_NEAR(slow.stretch, 4.0 / 3, 0.02);
  EXPECT_NEAR(slow.pitchRatio, 1, 0.01);

  // Silences of 0.6 s in all put in: a global fit would take it for 4 per cent slower.
  const SlowHearing busy = HearSlowed(
      Clip(),
      Joined({Silence(1), Part(slowed, 0, 2.03), Silence(0.1), Part(slowed, 2.03, 4.52),
              Silence(0.15), Part(slowed, 4.52, 8.07), Silence(0.2), Part(slowed, 8.07, 10.01),
              Silence(0.15), Part(slowed, 10.01, 12), Silence(2)}),
      4.0 / 3);
  EXPECT_THAT(busy.faults, IsEmpty());
  EXPECT_NEAR(busy.stretch, 4.0 / 3, 0.02);

  const SlowHearing notSlowed =
      HearSlowed(Clip(), Joined({Silence(1), Clip(), Silence(4)}), 4.0 / 3);
  EXPECT_THAT(notSlowed.faults, ::testing::Contains(HasSubstr("times the clip")));
  const SlowHearing deeper =
      HearSlowed(Clip(), Joined({Silence(1), Resampled(Clip(), 0.75), Silence(2)}), 4.0 / 3);
  EXPECT_THAT(deeper.faults, ::testing::Contains(HasSubstr("pitch moved")));
}

}  // namespace
}  // namespace nadrasil::wine
