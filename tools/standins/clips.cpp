// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-in recitations: espeak-ng's Arabic voice reads the stand-in verses, fitted to each
// chapter's exact clip length and coded with our WMA v2 encoder.
#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/asset_id.h"
#include "tools/asset_check/chapter_figures.h"
#include "tools/file_io/file_io.h"
#include "tools/standins/generators.h"
#include "tools/standins/picture_files.h"
#include "tools/standins/resample.h"
#include "tools/standins/standin_verses.h"
#include "tools/wma/pcm_wav.h"
#include "tools/wma/wma_encoder.h"

namespace nadrasil::tools {
namespace {

namespace fs = std::filesystem;

inline constexpr int ClipRate = 8000;
inline constexpr int SamplesPerBlock = 512;
inline constexpr double PassbandHz = 3600;  // the coded band ends near 3.64 kHz
// Voice settings, fixed so that every run reads the same: words per minute, pitch (0..99).
inline constexpr int SpeechSpeed = 105;
inline constexpr int SpeechPitch = 42;
inline constexpr int SlowestSpeech = 80, FastestSpeech = 180;  // what espeak-ng reads well
// The speed is chosen so that the speech takes about this share of the time the natural pauses
// leave, the rest lengthening the pauses and the silence at the end.
inline constexpr double SpeechShare = 0.92;
inline constexpr double SilenceThreshold = 150;           // 16-bit units; quieter ends are trimmed
inline constexpr std::size_t LeadIn = ClipRate * 3 / 10;  // silence before the first verse
inline constexpr std::size_t HalfLinePause = ClipRate * 9 / 20;  // natural pauses: a breath
inline constexpr std::size_t VersePause = ClipRate * 11 / 10;    // ... and a verse's end
inline constexpr double MostPauseStretch = 0.5;  // pauses grow by at most half with time to spare
inline constexpr std::size_t MinimumTail = ClipRate * 3 / 10;  // at least this after the last verse
inline constexpr double PeakLevel = 0.7 * 32767;

// A scratch directory for espeak-ng's files, removed with everything in it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "nadrasil-clips-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("clips: cannot make a scratch directory");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// One half-line read by espeak-ng, at 8000 Hz, its silent ends trimmed.
std::vector<double> Speak(std::string_view text, int speed, const ScratchDirectory& scratch) {
  const fs::path textFile = scratch.Path() / "line.txt", wavFile = scratch.Path() / "line.wav";
  std::ofstream(textFile, std::ios::binary) << text << '\n';
  const std::string command = "espeak-ng -v ar -b 1 -s " + std::to_string(speed) + " -p " +
                              std::to_string(SpeechPitch) + " -w '" + wavFile.string() + "' -f '" +
                              textFile.string() + "'";
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("clips: espeak-ng failed or is missing (apt-get install espeak-ng)");
  const PcmWav wav = ReadPcmWav(ReadFileBounded(wavFile, LargestToolInput));
  if (wav.channels != 1)
    throw std::runtime_error("clips: espeak-ng wrote " + std::to_string(wav.channels) +
                             " channels");
  const std::vector<double> input(wav.samples.begin(), wav.samples.end());
  std::vector<double> speech = Resample(input, wav.sampleRate, ClipRate, PassbandHz);
  auto loud = [](double x) { return std::abs(x) >= SilenceThreshold; };
  const auto first = std::find_if(speech.begin(), speech.end(), loud);
  const auto last = std::find_if(speech.rbegin(), speech.rend(), loud).base();
  if (first >= last) throw std::runtime_error("clips: espeak-ng read a line as silence");
  return {first, last};
}

std::vector<std::int16_t> ToPcm(const std::vector<double>& signal) {
  double peak = 0;
  for (double x : signal) peak = std::max(peak, std::abs(x));
  const double gain = peak > 0 ? PeakLevel / peak : 0;
  std::vector<std::int16_t> pcm(signal.size());
  std::transform(signal.begin(), signal.end(), pcm.begin(), [gain](double x) {
    return std::int16_t(std::lround(std::clamp(x * gain, -32768.0, 32767.0)));
  });
  return pcm;
}

// Every half-line of the chapter's verses, in reading order, at `speed` words per minute.
std::vector<std::vector<double>> SpeakVerses(int chapter, int speed,
                                             const ScratchDirectory& scratch) {
  std::vector<std::vector<double>> halves;
  for (int row = 1; row <= Figures[std::size_t(chapter)].verseRows; ++row)
    for (std::string_view half : StandinVerse(chapter, row))
      halves.push_back(Speak(half, speed, scratch));
  return halves;
}

std::size_t TotalLength(const std::vector<std::vector<double>>& halves) {
  std::size_t total = 0;
  for (const auto& half : halves) total += half.size();
  return total;
}

// The chapter's verses read in exactly `length` samples, as a reciter would: a short pause
// between the half-lines of a verse, a longer one between verses. The voice's speed is chosen
// so that the verses fill the clip with pauses of about their natural length; what time is left
// lengthens the pauses a little and the silence at the end.
StandinRecitation Recite(int chapter, std::size_t length, const ScratchDirectory& scratch) {
  const int rows = Figures[std::size_t(chapter)].verseRows;
  const std::size_t natural =
      LeadIn + MinimumTail + std::size_t(rows) * HalfLinePause + std::size_t(rows - 1) * VersePause;
  if (natural >= length)
    throw std::runtime_error("clips: chapter " + std::to_string(chapter) + " is too short");
  const std::size_t room = length - natural;
  std::vector<std::vector<double>> halves = SpeakVerses(chapter, SpeechSpeed, scratch);
  for (int speed = std::clamp(int(std::lround(SpeechSpeed * double(TotalLength(halves)) /
                                              (SpeechShare * double(room)))),
                              SlowestSpeech, FastestSpeech);
       ; speed += 5) {
    halves = SpeakVerses(chapter, speed, scratch);
    if (TotalLength(halves) <= room) break;
    if (speed >= FastestSpeech)
      throw std::runtime_error("clips: chapter " + std::to_string(chapter) +
                               "'s verses do not fit its clip");
  }
  const std::size_t spare = room - TotalLength(halves);
  const double pauses =
      double(std::size_t(rows) * HalfLinePause + std::size_t(rows - 1) * VersePause);
  const double stretch = 1 + std::min(MostPauseStretch, double(spare) / 2 / pauses);

  StandinRecitation recitation;
  std::vector<double> signal(LeadIn, 0.0);
  for (std::size_t i = 0; i < halves.size(); ++i) {
    if (i > 0)
      signal.resize(
          signal.size() + std::size_t(std::lround(stretch * (i % 2 ? HalfLinePause : VersePause))),
          0.0);
    if (i % 2 == 0)
      recitation.verses.push_back({std::uint32_t(signal.size() + wma::EncoderDelay), 0});
    recitation.halfLines.push_back(
        {std::uint32_t(signal.size() + wma::EncoderDelay),
         std::uint32_t(signal.size() + halves[i].size() - 1 + wma::EncoderDelay)});
    signal.insert(signal.end(), halves[i].begin(), halves[i].end());
    if (i % 2 == 1)
      recitation.verses.back().lastSample = std::uint32_t(signal.size() - 1 + wma::EncoderDelay);
  }
  if (signal.size() + MinimumTail > length)
    throw std::runtime_error("clips: chapter " + std::to_string(chapter) + " overran its clip");
  signal.resize(length, 0.0);
  recitation.pcm = ToPcm(signal);
  return recitation;
}

}  // namespace

StandinRecitation ReciteStandin(int chapter) {
  const ScratchDirectory scratch;
  // The clip carries its samples one encoder delay late, so that many fewer fit.
  const std::size_t length =
      std::size_t(Figures[std::size_t(chapter)].clipBlocks) * SamplesPerBlock - wma::EncoderDelay;
  return Recite(chapter, length, scratch);
}

void GenerateClips(const fs::path& assets) {
  for (const ChapterFigures& figures : Figures) {
    const std::vector<std::uint8_t> clip =
        wma::EncodeClip(ReciteStandin(figures.chapter).pcm, figures.clipBlocks);
    WriteAssetFile(assets / AssetFileName({AssetKind::RecitationClip, figures.chapter}), clip);
  }
}

}  // namespace nadrasil::tools
