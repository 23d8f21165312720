// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/wma/wma_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "content/recitation_clip.h"
#include "tests/support/synthetic_sound.h"
#include "tests/tools/wma_block_reader.h"
#include "tools/wma/wma_tables.h"

namespace nadrasil::tools {
namespace {

using nadrasil::testing::SyntheticVowel;
using testing::ReadBlock;
using testing::ReadWmaBlock;

// Splits the clip after its header into 64-byte blocks and reads each one; trailing bytes too few
// for a whole block are skipped. Each block decodes to 512 samples, as
// MakesExactlyTheBlocksAskedFor checks.
std::vector<ReadBlock> ReadEveryBlock(std::span<const std::uint8_t> clip) {
  std::vector<ReadBlock> blocks;
  for (std::size_t at = ClipHeaderBytes; at + 64 <= clip.size(); at += 64)
    blocks.push_back(ReadWmaBlock(clip.subspan(at, 64)));
  return blocks;
}

// The lag (0..2 blocks) at which the decoding best matches the source.
int BestLag(std::span<const std::int16_t> source, std::span<const std::int16_t> decoded) {
  int best = 0;
  double bestScore = -1e300;
  // The score is a raw cross-correlation, not normalised, so louder stretches weigh more. The
  // strict comparison keeps the smallest lag on a tie.
  for (int lag = 0; lag <= 1024; ++lag) {
    double score = 0;
    // The sum stops at the end of the decoding, so later lags add up fewer products.
    for (std::size_t i = 0; i < source.size() && i + lag < decoded.size(); ++i)
      score += double(source[i]) * decoded[i + lag];
    if (score > bestScore) {
      bestScore = score;
      best = lag;
    }
  }
  return best;
}

// Mean SNR of 256-sample segments that hold sound (RMS above 1% of full scale).
double SegmentalSnr(std::span<const std::int16_t> source, std::span<const std::int16_t> decoded,
                    int lag) {
  double total = 0;
  int segments = 0;
  for (std::size_t start = 0; start + 256 <= source.size() && start + 256 + lag <= decoded.size();
       start += 256) {
    double signal = 0, noise = 0;
    for (std::size_t i = start; i < start + 256; ++i) {
      const double error = double(decoded[i + lag]) - source[i];
      signal += double(source[i]) * source[i];
      noise += error * error;
    }
    // 256 samples at an RMS of 328 have an energy of 256 × 328 × 328. Quieter segments are
    // skipped, so silence cannot pull the mean towards an undefined or infinite ratio.
    if (signal < 256.0 * 328 * 328) continue;
    // The noise is floored at 1, so an exact segment stays finite. For example, an RMS of 1000
    // with no error gives 10·log10(2.56e8), about 84 dB.
    total += 10 * std::log10(signal / std::max(noise, 1.0));
    ++segments;
  }
  // With no loud segment the result is -1000, which fails any threshold a test sets.
  return segments ? total / segments : -1000;
}

TEST(CoefficientCode, IsCompletePrefixFreeAndCoversEveryLevelRun) {
  // Kraft sum exactly 1 in integers: 2^(24 - length) over all codes is 2^24.
  std::uint64_t kraft = 0;
  // Each code is weighted by 2^(24 - length), which needs every code length to be 24 bits or less.
  for (int bits : wma::CoefCodeBits) kraft += std::uint64_t{1} << (24 - bits);
  EXPECT_EQ(kraft, std::uint64_t{1} << 24);
  // No code is the prefix of another: left-aligned and sorted, each ends before the next starts.
  std::vector<std::pair<std::uint32_t, int>> aligned;
  for (int s = 0; s < wma::CoefSymbolCount; ++s)
    aligned.push_back({wma::CoefCodes[s] << (24 - wma::CoefCodeBits[s]), wma::CoefCodeBits[s]});
  std::sort(aligned.begin(), aligned.end());
  for (std::size_t i = 1; i < aligned.size(); ++i)
    EXPECT_GE(aligned[i].first, aligned[i - 1].first + (1u << (24 - aligned[i - 1].second))) << i;
  int runs = 0;
  for (int r : wma::CoefRunsPerLevel) runs += r;
  // There is one symbol per level and run, plus two more, which are the escape and end-of-block
  // symbols checked below.
  EXPECT_EQ(runs + 2, wma::CoefSymbolCount);
  EXPECT_EQ(wma::CoefCodeBits[wma::EscapeSymbol], 12);
  EXPECT_EQ(wma::CoefCodeBits[wma::EndOfBlockSymbol], 6);
}

// From a whisper to full scale, over a voiced and a noisy signal: the gains cross every escape
// width boundary (15, 32, 40, 45) and every block still reads cleanly within its bits.
TEST(Encoder, EveryBlockFitsItsBitsAtAnyLoudness) {
  const auto vowel = SyntheticVowel(0.5, 32767);
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, 1);
  int smallestGain = 1000, largestGain = 0;
  // Levels run from 2^-15, doubling, to exactly 1.0: sixteen levels for each of the two signals.
  for (double level = 1.0 / 32768; level <= 1.0; level *= 2) {
    for (bool noisy : {false, true}) {
      std::vector<std::int16_t> pcm(vowel.size());
      for (std::size_t i = 0; i < pcm.size(); ++i) {
        // Noise with a deviation of 10000 is clamped before scaling, so even level 1.0 fits in
        // int16.
        const double x = noisy ? std::clamp(noise(random) * 10000, -32767.0, 32767.0) : vowel[i];
        pcm[i] = std::int16_t(std::lround(x * level));
      }
      const auto clip = wma::EncodeClip(pcm);
      for (const ReadBlock& block : ReadEveryBlock(clip)) {
        EXPECT_EQ(block.error, "") << "level " << level << (noisy ? " noise" : " vowel");
        // Uncoded blocks have no gain to count.
        if (!block.coded) continue;
        smallestGain = std::min(smallestGain, block.gain);
        largestGain = std::max(largestGain, block.gain);
      }
      EXPECT_TRUE(DecodeClipBlocks(clip).failedBlocks.empty());
    }
  }
  // The gains must reach below the first boundary and up to the last, so every escape width
  // between them is exercised.
  EXPECT_LT(smallestGain, 15);
  EXPECT_GE(largestGain, 45);
}

TEST(Encoder, AVoicedSignalComesBackAboveFifteenDecibels) {
  const auto source = SyntheticVowel(3.0);
  const PcmClip decoded = DecodeClip(wma::EncodeClip(source));
  const int lag = BestLag(source, decoded.samples);
  EXPECT_EQ(lag, wma::EncoderDelay);
  const double snr = SegmentalSnr(source, decoded.samples, wma::EncoderDelay);
  EXPECT_GE(snr, 15.0);
  RecordProperty("SegmentalSnrDb", std::to_string(snr));
}

TEST(Encoder, SilenceComesBackSilent) {
  const std::vector<std::int16_t> silence(8000, 0);
  const auto clip = wma::EncodeClip(silence);
  for (const ReadBlock& block : ReadEveryBlock(clip)) EXPECT_FALSE(block.coded);
  const PcmClip decoded = DecodeClip(clip);
  // 8000 samples need (8000 + 512 + 511) / 512 = 17 blocks, which decode to 17 × 512 samples.
  EXPECT_EQ(decoded.samples.size(), 512u * 17);
  EXPECT_TRUE(std::all_of(decoded.samples.begin(), decoded.samples.end(),
                          [](std::int16_t s) { return s == 0; }));
}

TEST(Encoder, MakesExactlyTheBlocksAskedFor) {
  const auto source = SyntheticVowel(1.0);
  for (int blocks : {1, 2, 7, 140}) {
    const auto clip = wma::EncodeClip(source, blocks);
    // Each clip is a 68-byte header plus 64 bytes per block.
    EXPECT_EQ(clip.size(), 68 + 64 * std::size_t(blocks));
    EXPECT_EQ(ParseClip(clip).blocks, blocks);
    EXPECT_EQ(DecodeClip(clip).samples.size(), 512 * std::size_t(blocks));
  }
  EXPECT_THROW(wma::EncodeClip(source, 0), std::invalid_argument);
}

TEST(Encoder, CarriesEverySampleAndDropsWhatDoesNotFit) {
  // Enough blocks for the samples and the delay, no more.
  for (std::size_t samples : {0u, 1u, 511u, 512u, 513u, 8000u})
    EXPECT_EQ(wma::BlocksToCarry(samples), int((samples + 512 + 511) / 512)) << samples;
  const auto source = SyntheticVowel(1.0);
  EXPECT_EQ(ParseClip(wma::EncodeClip(source)).blocks, wma::BlocksToCarry(source.size()));
  // Ten blocks carry 9 x 512 source samples; the rest makes no difference.
  const std::span<const std::int16_t> carried(source.data(), 9 * 512);
  // Samples past the first 9 × 512 do not change the clip's bytes. Dropping the last of those
  // samples does change them, so that sample is carried.
  EXPECT_EQ(wma::EncodeClip(source, 10), wma::EncodeClip(carried, 10));
  EXPECT_NE(wma::EncodeClip(source, 10), wma::EncodeClip(carried.first(9 * 512 - 1), 10));
}

}  // namespace
}  // namespace nadrasil::tools
