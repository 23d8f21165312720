// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-in recitations: espeak-ng's Arabic voice reads made-up verse, fitted to each chapter's
// exact clip length and coded with our WMA v2 encoder.
#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/asset_check/chapter_figures.h"
#include "tools/standins/clip_verses.h"
#include "tools/standins/generators.h"
#include "tools/standins/resample.h"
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
inline constexpr double SilenceThreshold = 150;   // 16-bit units; quieter ends are trimmed
inline constexpr int LeadIn = ClipRate / 4;       // silence before the first line
inline constexpr int LineGap = ClipRate * 2 / 5;  // at least this between half-lines
inline constexpr int MinimumTail = ClipRate / 4;  // at least this after the last line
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

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("clips: cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One half-line read by espeak-ng, at 8000 Hz, its silent ends trimmed.
std::vector<double> Speak(std::string_view text, const ScratchDirectory& scratch) {
  const fs::path textFile = scratch.Path() / "line.txt", wavFile = scratch.Path() / "line.wav";
  std::ofstream(textFile, std::ios::binary) << text << '\n';
  const std::string command = "espeak-ng -v ar -b 1 -s " + std::to_string(SpeechSpeed) + " -p " +
                              std::to_string(SpeechPitch) + " -w '" + wavFile.string() + "' -f '" +
                              textFile.string() + "'";
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("clips: espeak-ng failed or is missing (apt-get install espeak-ng)");
  const PcmWav wav = ReadPcmWav(ReadBytes(wavFile));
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

// The half-lines of a chapter in reading order: its own verse, then the pool from a place of
// its own, round and round.
std::string_view HalfLine(int chapter, std::size_t index) {
  if (index < 2) return ChapterVerses[std::size_t(chapter)][index];
  const std::size_t start = 2 * std::size_t(chapter);
  return PoolHalfLines[(start + index - 2) % PoolHalfLines.size()];
}

// Lays the half-lines out in exactly `length` samples: as many as fit with the shortest pauses,
// then the time left over spread over the pauses and the end, so the clip ends in a short
// silence rather than in the middle of a word.
std::vector<double> Recitation(int chapter, std::size_t length, const ScratchDirectory& scratch) {
  std::vector<std::vector<double>> lines;
  std::size_t used = LeadIn + MinimumTail;
  for (std::size_t index = 0;; ++index) {
    std::vector<double> line = Speak(HalfLine(chapter, index), scratch);
    const std::size_t needed = line.size() + (lines.empty() ? 0 : LineGap);
    if (used + needed > length) {
      if (lines.empty())
        throw std::runtime_error("clips: chapter " + std::to_string(chapter) +
                                 "'s first line is too long");
      break;
    }
    used += needed;
    lines.push_back(std::move(line));
  }
  const std::size_t spare = length - used;
  const std::size_t extraGap = spare / 2 / lines.size();  // half the spare time goes into the gaps
  std::vector<double> recitation(LeadIn, 0.0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) recitation.resize(recitation.size() + LineGap + extraGap, 0.0);
    recitation.insert(recitation.end(), lines[i].begin(), lines[i].end());
  }
  recitation.resize(length, 0.0);
  return recitation;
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

}  // namespace

void GenerateClips(const fs::path& assets) {
  const fs::path directory = assets / "recitation";
  fs::create_directories(directory);
  const ScratchDirectory scratch;
  for (const ChapterFigures& figures : Figures) {
    // The clip carries its samples one encoder delay late, so that many fewer fit.
    const std::size_t length =
        std::size_t(figures.clipBlocks) * SamplesPerBlock - wma::EncoderDelay;
    const std::vector<std::int16_t> pcm = ToPcm(Recitation(figures.chapter, length, scratch));
    const std::vector<std::uint8_t> clip = wma::EncodeClip(pcm, figures.clipBlocks);
    char name[16];
    std::snprintf(name, sizeof name, "%02d.wav", figures.chapter);
    std::ofstream out(directory / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(clip.data()), std::streamsize(clip.size()));
    if (!out) throw std::runtime_error("clips: cannot write " + (directory / name).string());
  }
}

}  // namespace nadrasil::tools
