// SPDX-License-Identifier: GPL-3.0-or-later
// What is heard of a clip for each way of playing it.
#include "audio/sample_stream.h"

#include "audio/heard_position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace nadrasil {
namespace {

using Samples = std::vector<std::int16_t>;

constexpr std::size_t HalfSecond = 4000;  // samples at 8000 Hz

// Never zero, so that silence cannot pass for part of it.
std::shared_ptr<const PcmClip> Clip(std::size_t count) {
  auto clip = std::make_shared<PcmClip>();
  for (std::size_t i = 0; i < count; ++i)
    clip->samples.push_back(static_cast<std::int16_t>(1 + (i * 37) % 20000));
  return clip;
}

// Up to `count` samples, read in blocks of `block`.
Samples ReadUpTo(SampleStream& stream, std::size_t count, std::size_t block) {
  Samples all;
  Samples buffer(block);
  while (all.size() < count) {
    const std::size_t got = stream.Read(buffer);
    all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    if (got < block) break;
  }
  all.resize(std::min(all.size(), count));
  return all;
}

TEST(SampleStreamTest, OnceIsTheClipAsItIsAndThenNothing) {
  const auto clip = Clip(1001);
  const auto stream = OpenStream(clip, {});
  EXPECT_EQ(stream->SampleRate(), 8000);
  EXPECT_EQ(stream->Channels(), 1);
  EXPECT_EQ(ReadUpTo(*stream, 5000, 333), clip->samples);
  Samples more(10);
  EXPECT_EQ(stream->Read(more), 0u);
}

TEST(SampleStreamTest, RepeatedIsTheClipAgainAndAgainWithHalfASecondBetween) {
  const auto clip = Clip(1001);
  Samples expected;
  for (int pass = 0; pass < 3; ++pass) {
    expected.insert(expected.end(), clip->samples.begin(), clip->samples.end());
    expected.insert(expected.end(), HalfSecond, 0);
  }
  for (std::size_t block : {1, 333, 5001, 20000}) {
    const auto stream = OpenStream(clip, {.repeat = true});
    EXPECT_EQ(ReadUpTo(*stream, expected.size(), block), expected) << "blocks of " << block;
  }
}

// Where the sound starts and stops: the first and one past the last sample louder than 1000.
std::pair<std::size_t, std::size_t> LoudSpan(const Samples& samples, std::size_t from,
                                             std::size_t to) {
  std::size_t first = to, last = from;
  for (std::size_t i = from; i < to; ++i) {
    if (std::abs(samples[i]) <= 1000) continue;
    first = std::min(first, i);
    last = i + 1;
  }
  return {first, last};
}

std::shared_ptr<const PcmClip> Tone(std::size_t count) {
  auto clip = std::make_shared<PcmClip>();
  for (std::size_t i = 0; i < count; ++i)
    clip->samples.push_back(static_cast<std::int16_t>(8000 * std::sin(0.2 * double(i))));
  return clip;
}

TEST(SampleStreamTest, SlowLastsFourThirdsAndRepeatsLikeAnyOther) {
  const auto clip = Tone(8000);  // one second
  const auto slow = OpenStream(clip, {.speed = 0.75});
  const Samples once = ReadUpTo(*slow, 100000, 4096);
  EXPECT_NEAR(double(once.size()), 8000 * 4.0 / 3.0, 160) << "within 20 ms";

  // Slow and repeated: the second hearing starts after the first and a half-second pause.
  const auto repeated = OpenStream(clip, {.speed = 0.75, .repeat = true});
  const Samples twice = ReadUpTo(*repeated, 2 * (once.size() + HalfSecond), 4096);
  ASSERT_EQ(twice.size(), 2 * (once.size() + HalfSecond));
  const auto [firstStart, firstEnd] = LoudSpan(twice, 0, once.size() + HalfSecond);
  const auto [secondStart, secondEnd] = LoudSpan(twice, once.size() + HalfSecond, twice.size());
  EXPECT_NEAR(double(secondStart - firstStart), double(once.size() + HalfSecond), 160);
  EXPECT_NEAR(double(secondEnd - secondStart), double(firstEnd - firstStart), 160);
  EXPECT_TRUE(std::equal(once.begin(), once.end(), twice.begin())) << "the first hearing";
}

// Each frame of the stream names the clip frame it carries: checked against the stream itself,
// sample by sample, where it is the clip as it is, and by the stretched pass's true length where
// the stretcher makes it.
TEST(HeardPositionTest, NamesTheClipSampleEachStreamSampleCarries) {
  const auto clip = Clip(1001);
  for (const Playback how : {Playback{}, Playback{.repeat = true}}) {
    const Samples heard = ReadUpTo(*OpenStream(clip, how), 3 * (1001 + HalfSecond) + 10, 97);
    // Past what was read, a clip played once has ended.
    const std::size_t frames = heard.size() + (how.repeat ? 0 : 50);
    for (std::size_t frame = 0; frame < frames; ++frame) {
      const auto position = ClipFrameHeard(frame, clip->samples.size(), 8000, how);
      const std::int16_t carried = frame < heard.size() ? heard[frame] : 0;
      if (carried == 0) {
        ASSERT_EQ(position, std::nullopt) << "frame " << frame;
      } else {
        ASSERT_TRUE(position.has_value()) << "frame " << frame;
        ASSERT_EQ(clip->samples[*position], carried) << "frame " << frame;
      }
    }
  }
  // Slow: a pass of 2 s lasts what the stretcher makes of it, give or take 20 ms.
  const auto slowClip = Clip(16000);
  const Playback slow{.speed = 0.75};
  const std::size_t passFrames = ReadUpTo(*OpenStream(slowClip, slow), 100000, 1000).size();
  std::size_t lastHeard = 0;
  while (ClipFrameHeard(lastHeard + 1, slowClip->samples.size(), 8000, slow)) ++lastHeard;
  EXPECT_NEAR(double(lastHeard), double(passFrames), 160);
  EXPECT_EQ(ClipFrameHeard(lastHeard, slowClip->samples.size(), 8000, slow), 15999u);
  EXPECT_EQ(ClipFrameHeard(lastHeard / 2, slowClip->samples.size(), 8000, slow), 8000u - 1);
}

}  // namespace
}  // namespace nadrasil
