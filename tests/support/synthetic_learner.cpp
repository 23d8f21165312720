// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/synthetic_learner.h"

#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <tuple>

#include "content/asset_id.h"
#include "tools/asset_check/chapter_figures.h"
#include "tools/file_io/file_io.h"
#include "tools/standins/generators.h"
#include "tools/standins/resample.h"
#include "tools/standins/standin_verses.h"
#include "tools/wma/pcm_wav.h"

namespace nadrasil::testing {
namespace {

namespace fs = std::filesystem;
// Every sample count in this file is at this rate: Speak resamples espeak-ng's output to it,
// RoomEcho turns seconds into delays with it, and MakeLearner's pauses and half-line spans count
// in its samples.
constexpr int Rate = 8000;

// A room's echo: the direct sound, then reflections at random moments whose level falls by 60 dB
// over `seconds`, together as loud as the direct sound. Sparse, so that convolving is quick.
std::vector<std::pair<std::size_t, double>> RoomEcho(double seconds, std::mt19937& random) {
  constexpr int Reflections = 400;
  // The direct sound sits at delay 0 with level 1; the normalising loop below starts at index 1,
  // so it is never scaled.
  std::vector<std::pair<std::size_t, double>> taps{{0, 1.0}};
  std::uniform_real_distribution<double> when(0.003, seconds);
  std::normal_distribution<double> sign(0, 1);
  double energy = 0;
  for (int i = 0; i < Reflections; ++i) {
    const double t = when(random);
    // The amplitude factor 10^(-3t/seconds) reaches 10^-3, that is -60 dB, at t = seconds; with
    // seconds 0.4 a reflection at 0.2 s gets 10^-1.5, about 0.032, times a normal draw that also
    // gives its sign.
    const double level = sign(random) * std::pow(10, -3 * t / seconds);
    taps.emplace_back(std::size_t(t * Rate), level);
    energy += level * level;
  }
  // Dividing by the square root of the summed squares makes the reflections' total energy 1, the
  // direct sound's.
  for (std::size_t i = 1; i < taps.size(); ++i) taps[i].second /= std::sqrt(energy);
  return taps;
}

// Results are cached by text, variant, speed and pitch behind one mutex, so a repeated half-line
// or a parallel test runs espeak-ng once per key; the lock is held while espeak-ng runs, so calls
// wait for each other.
std::vector<double> Speak(std::string_view text, const LearnerVoice& voice) {
  static std::mutex lock;
  static std::map<std::tuple<std::string, std::string, int, int>, std::vector<double>> spoken;
  const std::lock_guard guard(lock);
  const auto key = std::tuple(std::string(text), voice.variant, voice.speed, voice.pitch);
  if (const auto found = spoken.find(key); found != spoken.end()) return found->second;

  // Each call gets its own mkdtemp folder, so concurrent test binaries do not share the text and
  // wave files.
  std::string folder = (fs::temp_directory_path() / "nadrasil-learner-XXXXXX").string();
  if (!mkdtemp(folder.data())) throw std::runtime_error("cannot make a scratch folder");
  const fs::path textFile = fs::path(folder) / "line.txt", wavFile = fs::path(folder) / "line.wav";
  std::ofstream(textFile, std::ios::binary) << text << '\n';
  const std::string command = "espeak-ng -v ar+" + voice.variant + " -b 1 -s " +
                              std::to_string(voice.speed) + " -p " + std::to_string(voice.pitch) +
                              " -w '" + wavFile.string() + "' -f '" + textFile.string() + "'";
  const int status = std::system(command.c_str());
  // The wave is read only when espeak-ng succeeded, and the folder is removed before any throw, so
  // a failure leaves no scratch folder behind.
  const tools::PcmWav wav =
      status == 0 ? tools::ReadPcmWav(tools::ReadFileBounded(wavFile, tools::LargestToolInput))
                  : tools::PcmWav{};
  fs::remove_all(folder);
  if (status != 0 || wav.channels != 1) throw std::runtime_error("espeak-ng failed: " + command);
  const std::vector<double> input(wav.samples.begin(), wav.samples.end());
  std::vector<double> speech = tools::Resample(input, wav.sampleRate, Rate, 3600);
  // Trimming samples quieter than 150 on both ends makes each half-line's span start and end at
  // sound; base() of the reverse iterator is one past the last loud sample.
  auto loud = [](double x) { return std::abs(x) >= 150; };
  const auto first = std::find_if(speech.begin(), speech.end(), loud);
  const auto last = std::find_if(speech.rbegin(), speech.rend(), loud).base();
  return spoken[key] = std::vector<double>(first, last);
}

// The stand-in reciter's half-line spans, made once per chapter.
const std::vector<tools::VerseSpan>& ReciterHalfLines(int chapter) {
  static std::mutex lock;
  static std::map<int, std::vector<tools::VerseSpan>> made;
  const std::lock_guard guard(lock);
  // ReciteStandin runs only on a chapter's first request; the returned reference stays valid
  // because map entries never move.
  if (!made.contains(chapter)) made[chapter] = tools::ReciteStandin(chapter).halfLines;
  return made[chapter];
}

}  // namespace

std::vector<LearnerVoice> LearnerVoices() {
  return {{"m3", 95, 30},      {"f2", 125, 65},      {"m7", 140, 50, 0.4}, {"f4", 110, 75},
          {"klatt2", 120, 40}, {"f1", 150, 55, 0.6}, {"m1", 85, 20},       {"f5", 130, 80, 0.3}};
}

LearnerRecording MakeLearner(int chapter, const LearnerVoice& voice, Slip slip, double snrDb,
                             unsigned seed) {
  // One generator feeds every draw in a fixed order, so a seed always yields the same recording,
  // and adding or reordering a draw changes every later value.
  std::mt19937 random(seed);
  auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  const int rows = tools::Figures[std::size_t(chapter)].verseRows;
  // With five rows this is verse 1; with two rows or one it is verse 0.
  const int slipVerse = std::min(1, std::max(0, rows - 2));  // one with a verse after it
  LearnerRecording recording;
  recording.slip = slip;
  // Leading silence of 0.4 to 0.8 seconds.
  std::vector<double> signal(std::size_t(uniform(0.4, 0.8) * Rate), 0.0);
  // Only spoken samples are listed here, so the noise level follows the speech's power, not the
  // pauses'.
  std::vector<std::pair<std::size_t, std::size_t>> speech;  // spans, for the noise's level
  auto pause = [&](double seconds) { signal.resize(signal.size() + std::size_t(seconds * Rate)); };
  LearnerVoice verseVoice = voice;  // its tempo changes from verse to verse
  // Spans are inclusive; the reciter's span is found at index verse*2+half, and a foreign verse
  // (verse -1) keeps zeros there.
  auto say = [&](std::string_view text, int verse, int half) {
    const std::vector<double> sound = Speak(text, verseVoice);
    RecitedHalfLine line{
        verse, half, std::uint32_t(signal.size()), std::uint32_t(signal.size() + sound.size() - 1),
        0,     0};
    if (verse >= 0) {
      const tools::VerseSpan reciter = ReciterHalfLines(chapter)[std::size_t(verse * 2 + half)];
      line.reciterFirst = reciter.firstSample, line.reciterLast = reciter.lastSample;
    }
    speech.emplace_back(signal.size(), signal.size() + sound.size());
    signal.insert(signal.end(), sound.begin(), sound.end());
    recording.halfLines.push_back(line);
  };

  if (slip == Slip::Silence || slip == Slip::NoiseAlone) {
    pause(12);
  } else {
    for (int verse = 0; verse < rows; ++verse) {
      // Drawn for every verse, a skipped one too.
      verseVoice.speed = int(std::lround(voice.speed * uniform(0.88, 1.12)));
      const tools::Verse text = tools::StandinVerse(chapter, verse + 1);
      if (verse == slipVerse && slip == Slip::SkipVerse) continue;
      if (verse == slipVerse && slip == Slip::ForeignVerse) {
        recording.slipFrom = std::uint32_t(signal.size());
        // The foreign verse is the first verse of the chapter seven further on, wrapping at
        // ChapterCount.
        const tools::Verse foreign = tools::StandinVerse((chapter + 7) % ChapterCount, 1);
        say(foreign[0], -1, 0);
        pause(uniform(0.3, 0.6));
        say(foreign[1], -1, 1);
        pause(uniform(0.8, 1.4));
      }
      if (verse == slipVerse + 1 && slip == Slip::SkipVerse)
        recording.slipFrom = std::uint32_t(signal.size());
      say(text[0], verse, 0);
      if (verse == slipVerse && slip == Slip::HalfLineTwice) {
        pause(uniform(0.3, 0.6));
        recording.slipFrom = std::uint32_t(signal.size());
        say(text[0], verse, 0);
      }
      if (verse == slipVerse && slip == Slip::Stall) {
        recording.slipFrom = std::uint32_t(signal.size());
        pause(4.0);
      } else {
        pause(uniform(0.3, 0.6));
      }
      say(text[1], verse, 1);
      // A fixed 1.5 seconds of silence closes the last verse.
      pause(verse + 1 < rows ? uniform(0.8, 1.4) : 1.5);
    }
  }
  // slipVerse stays -1 for None, Silence and NoiseAlone.
  if (slip != Slip::None && slip != Slip::Silence && slip != Slip::NoiseAlone)
    recording.slipVerse = slipVerse;

  if (voice.echo > 0) {
    const auto taps = RoomEcho(voice.echo, random);
    std::vector<double> echoed(signal.size(), 0.0);
    for (const auto& [delay, level] : taps)
      for (std::size_t n = delay; n < signal.size(); ++n) echoed[n] += level * signal[n - delay];
    signal.swap(echoed);
  }
  double peak = 0;
  for (double x : signal) peak = std::max(peak, std::abs(x));
  // The peak is scaled to between 8000 and 20000; an all-silent signal gets gain 0.
  const double gain = peak > 0 ? uniform(8000, 20000) / peak : 0;
  double power = 0;
  std::size_t count = 0;
  for (const auto& [begin, end] : speech)
    for (std::size_t n = begin; n < end; ++n) power += signal[n] * signal[n] * gain * gain, ++count;
  double noiseRms = 0;
  if (slip == Slip::NoiseAlone)
    noiseRms = 1000;
  else if (std::isfinite(snrDb) && count > 0)
    noiseRms = std::sqrt(power / double(count) / std::pow(10, snrDb / 10));
  // The distribution needs a positive deviation, so 1 stands in when there is no noise; it is then
  // never drawn from.
  std::normal_distribution<double> noise(0, noiseRms > 0 ? noiseRms : 1);
  recording.pcm.resize(signal.size());
  for (std::size_t n = 0; n < signal.size(); ++n)
    recording.pcm[n] = std::int16_t(std::lround(
        std::clamp(signal[n] * gain + (noiseRms > 0 ? noise(random) : 0), -32768.0, 32767.0)));
  return recording;
}

}  // namespace nadrasil::testing
