// SPDX-License-Identifier: GPL-3.0-or-later
// Tells whether a recording of the speaker holds a chapter's whole recitation.
//   recitation_recording_compare --seconds CHAPTER       prints the clip's length in seconds
//   recitation_recording_compare --write CHAPTER OUT.raw  writes the decoded clip, to listen to
//   recitation_recording_compare CHAPTER RECORDING.raw   compares (raw: s16le, mono, 8000 Hz)
//   recitation_recording_compare --repeated CHAPTER RECORDING.raw
//   recitation_recording_compare --slow CHAPTER RECORDING.raw
//   recitation_recording_compare --span CHAPTER ROW       prints the verse's first and last sample
//   recitation_recording_compare --verse CHAPTER ROW RECORDING.raw
//   recitation_recording_compare --talqeen CHAPTER RECORDING.raw TURN_SECONDS
//   recitation_recording_compare --passage CHAPTER FIRST_ROW LAST_ROW TIMES RECORDING.raw
//   recitation_recording_compare --paused CHAPTER ROW RECORDING.raw
//   recitation_recording_compare --lossy CHAPTER RECORDING.raw
//   recitation_recording_compare --slow-lossy CHAPTER RECORDING.raw
// The recording passes when, at the lag where it best matches the decoded clip, it holds every
// sample of the clip, from the first to the last, with a normalised cross-correlation of at
// least 0.9, and the clip's last audible quarter-second matches as well (the tail was not cut
// off). Lags that put part of the clip outside the recording are tried too, taking the recording
// as silent there, so that a recording that missed part of the clip is told apart from one that
// does not match at all.
// --repeated asks for two such hearings, the second starting half a second of silence after the
// first ends. --slow asks for the clip at three quarters of its speed: from its first sound to its
// last 4/3 as long as the clip's (within 30 ms), with the clip's long-term spectrum below 3 kHz
// (bands within 1.5 dB, centroid within 2 per cent) and, window by window, its fundamental (within
// 2 per cent).
// --verse asks for that verse's samples of the clip, and nothing else: the sound heard starts and
// ends where the verse's own sound does, within 60 ms. --talqeen asks the same of a one-row
// chapter's verse and for silence after it, and that TURN_SECONDS (the measured time from the
// verse's end to the end of the learner's turn) is the verse's length within 0.3 s.
// --passage asks for each verse of the rows, TIMES hearings of one before the next's, each as
// --verse asks (its edges within 60 ms of the sound heard around it), and after each a silence as
// long as that verse within 150 ms. --paused asks for the verse alone with one pause of 1.5 s or
// more inside it, the verse going on after it from the sample it stopped at, within 10 ms.
// --lossy is for a sound path that loses pieces on a busy machine (Wine's): each audible
// quarter-second of the clip is looked for on its own, in order, up to a second from where the one
// before it was found; at least three quarters of them, the first and the last among them, must be
// found with a correlation of at least 0.9. --slow-lossy is --slow with the length judged within a
// quarter of a second.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "content/content_store.h"
#include "content/recitation_clip.h"
#include "tests/support/voice_measures.h"

namespace nadrasil {
namespace {

constexpr double RequiredCorrelation = 0.9;
constexpr std::size_t Rate = 8000;
constexpr std::size_t TailWindow = Rate / 4;
constexpr std::size_t SilencePadding = Rate;
// Between two hearings of a repeated clip: half a second, give or take 20 ms.
constexpr std::size_t RepeatPause = Rate / 2;
constexpr std::size_t TimingTolerance = Rate / 50;
// Where pieces of sound are lost or come late (Wine's sound on a busy machine), a quarter of a
// second: still far from the clip's own length.
constexpr std::size_t LossyTimingTolerance = Rate / 4;
// A slowed recitation's length: the stretcher places the voice to within a few hundredths of a
// second, and the recitation's last word fades slowly (chapter 17 comes out 23 ms short of 4/3
// over 10.5 s, the same in every run and under Wine).
constexpr std::size_t SlowTimingTolerance = Rate * 3 / 100;
constexpr double SlowStretch = 4.0 / 3.0;
constexpr std::size_t VerseEdgeTolerance = Rate * 60 / 1000;
// The learner's turn is measured on the screen, by screenshots taken a few times a second from
// the moment the reader's stream is seen gone.
constexpr double TurnToleranceSeconds = 0.3;
// A silence after a verse of a passage: the turn, and the next verse's stream starting, which
// takes the sound server up to a tenth of a second or so on a loaded machine.
constexpr std::size_t PassageTurnTolerance = Rate * 150 / 1000;
// A resumed verse goes on from the sample the pause held, give or take the sound server's
// reckoning of what had reached the speaker.
constexpr std::size_t JoinTolerance = Rate * 10 / 1000;
constexpr std::size_t ShortestPause = Rate * 3 / 2;
// Silence as the speaker's monitor delivers it: nothing at all, or a rounding away from it.
constexpr int SilentLevel = 2;
constexpr double PitchTolerance = 0.02;
constexpr double SpectrumToleranceDecibels = 1.5;
// The sound server resamples to the sink's rate and back for its monitor, and that takes about
// 10 dB off the band above 3 kHz at any speed; spectra are compared below it.
constexpr double FaithfulBelowHertz = 3000;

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

// Tries every lag from `from` on, and before `to`, at which the whole clip lies inside the
// recording.
Match BestMatch(std::span<const std::int16_t> clip, const Samples& recording, std::size_t from = 0,
                std::size_t to = SIZE_MAX) {
  const double clipEnergy = static_cast<double>(Dot(clip, clip));
  if (from + clip.size() > recording.size()) return {};
  std::int64_t windowEnergy =
      Dot({recording.data() + from, clip.size()}, {recording.data() + from, clip.size()});
  Match best;
  for (std::size_t lag = from; lag < to && lag + clip.size() <= recording.size(); ++lag) {
    if (lag > from) {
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

Samples Padded(const Samples& recorded) {
  Samples recording(SilencePadding, 0);
  recording.insert(recording.end(), recorded.begin(), recorded.end());
  recording.insert(recording.end(), SilencePadding, 0);
  return recording;
}

// Looks for one whole hearing of the clip in the padded recording, at a lag from `from` on, and
// tells what it found. Returns the lag in the padded recording, or nothing.
std::optional<std::size_t> FindHearing(const Samples& clip, const Samples& recording,
                                       std::size_t recordedSize, std::size_t from,
                                       const char* which) {
  const Match match = BestMatch(clip, recording, from);
  const auto lag =
      static_cast<std::ptrdiff_t>(match.lag) - static_cast<std::ptrdiff_t>(SilencePadding);
  std::printf("%s: best lag %td samples (%.3f s); correlation over the whole clip: %.4f\n", which,
              lag, double(lag) / Rate, match.correlation);

  const std::size_t tail = LastAudibleWindow(clip);
  const double tailCorrelation = Correlation({clip.data() + tail, TailWindow},
                                             {recording.data() + match.lag + tail, TailWindow});
  std::printf("%s: last audible quarter-second (%.3f to %.3f s): correlation %.4f\n", which,
              double(tail) / Rate, double(tail + TailWindow) / Rate, tailCorrelation);

  const bool matches = match.correlation >= RequiredCorrelation;
  const bool whole = lag >= 0 && static_cast<std::size_t>(lag) + clip.size() <= recordedSize;
  const bool tailKept = tailCorrelation >= RequiredCorrelation;
  if (!matches) std::printf("FAIL: %s: the recording does not match the clip\n", which);
  if (!whole) std::printf("FAIL: %s: part of the clip lies outside the recording\n", which);
  if (!tailKept)
    std::printf("FAIL: %s: the end of the clip is missing from the recording\n", which);
  if (!(matches && whole && tailKept)) return std::nullopt;
  return match.lag;
}

void PrintSizes(const Samples& clip, const Samples& recorded) {
  std::printf("clip: %zu samples (%.3f s); recording: %zu samples (%.3f s)\n", clip.size(),
              double(clip.size()) / Rate, recorded.size(), double(recorded.size()) / Rate);
}

int Compare(int chapter, const char* recordingPath) {
  const Samples clip = DecodeClip(ContentStore().ClipOf(chapter)).samples;
  const Samples recorded = ReadRaw(recordingPath);
  PrintSizes(clip, recorded);
  return FindHearing(clip, Padded(recorded), recorded.size(), 0, "hearing") ? 0 : 1;
}

double RootMeanSquare(std::span<const std::int16_t> samples) {
  return samples.empty() ? 0.0 : std::sqrt(double(Dot(samples, samples)) / double(samples.size()));
}

int CompareRepeated(int chapter, const char* recordingPath) {
  const Samples clip = DecodeClip(ContentStore().ClipOf(chapter)).samples;
  const Samples recorded = ReadRaw(recordingPath);
  PrintSizes(clip, recorded);
  const Samples recording = Padded(recorded);
  const auto first = FindHearing(clip, recording, recorded.size(), 0, "first hearing");
  if (!first) return 1;
  const auto second =
      FindHearing(clip, recording, recorded.size(), *first + clip.size(), "second hearing");
  if (!second) return 1;

  const std::size_t pause = *second - (*first + clip.size());
  const double pauseLoudness = RootMeanSquare({recording.data() + *first + clip.size(), pause});
  std::printf(
      "pause between the hearings: %zu samples (%.3f s), loudness %.1f against the clip's "
      "%.1f\n",
      pause, double(pause) / Rate, pauseLoudness, RootMeanSquare(clip));
  bool pass = true;
  if (pause + TimingTolerance < RepeatPause || pause > RepeatPause + TimingTolerance) {
    std::printf("FAIL: the pause is not half a second\n");
    pass = false;
  }
  if (pauseLoudness > RootMeanSquare(clip) / 100) {
    std::printf("FAIL: the pause is not silent\n");
    pass = false;
  }
  return pass ? 0 : 1;
}

int CompareSlow(int chapter, const char* recordingPath, std::size_t timingTolerance) {
  using namespace nadrasil::testing;
  const Samples clip = DecodeClip(ContentStore().ClipOf(chapter)).samples;
  const Samples recorded = ReadRaw(recordingPath);
  PrintSizes(clip, recorded);
  bool pass = true;
  auto check = [&](bool ok, const char* failure) {
    if (!ok) std::printf("FAIL: %s\n", failure);
    pass = pass && ok;
  };

  // From the first sound to the last, taken 30 dB under the peak: the recitation's last word dies
  // away slowly, and further down that fade the crossing says more about the fade than the timing.
  const std::vector<double> loudness = Loudness(clip);
  const double threshold = *std::max_element(loudness.begin(), loudness.end()) / 30;
  const std::vector<double> clipEdges = LoudEdges(clip, threshold);
  const std::vector<double> heardEdges = LoudEdges(recorded, threshold);
  if (clipEdges.empty() || heardEdges.empty()) {
    std::printf("FAIL: nothing was heard\n");
    return 1;
  }
  const double clipSpan = clipEdges.back() - clipEdges.front();
  const double heardSpan = heardEdges.back() - heardEdges.front();
  std::printf(
      "sound from first to last: clip %.3f s, heard %.3f s (%.4f times; %+.1f ms from 4/3)\n",
      clipSpan / Rate, heardSpan / Rate, heardSpan / clipSpan,
      (heardSpan - SlowStretch * clipSpan) * 1000 / Rate);
  check(std::abs(heardSpan - SlowStretch * clipSpan) <= double(timingTolerance),
        "the slow recitation does not last 4/3 of the clip");

  // The same voice: the long-term spectrum and the fundamental.
  const auto clipStart = static_cast<std::size_t>(clipEdges.front());
  const auto heardStart = static_cast<std::size_t>(heardEdges.front());
  std::vector<double> clipSpectrum =
      LongTermSpectrum(std::span(clip).subspan(clipStart, static_cast<std::size_t>(clipSpan)));
  std::vector<double> heardSpectrum = LongTermSpectrum(
      std::span(recorded).subspan(heardStart, static_cast<std::size_t>(heardSpan)));
  const auto faithfulBands = static_cast<std::size_t>(FaithfulBelowHertz / SpectrumBandHertz);
  clipSpectrum.resize(faithfulBands);
  heardSpectrum.resize(faithfulBands);
  double worstBand = 0;
  std::size_t worstAt = 0;
  for (std::size_t band = 0; band < clipSpectrum.size(); ++band) {
    std::printf("  %4.0f Hz: clip %6.1f dB, heard %6.1f dB\n", double(band) * SpectrumBandHertz,
                clipSpectrum[band], heardSpectrum[band]);
    if (clipSpectrum[band] < -30) continue;  // next to nothing there
    const double difference = std::abs(heardSpectrum[band] - clipSpectrum[band]);
    if (difference > worstBand) worstBand = difference, worstAt = band;
  }
  const double clipCentroid = SpectralCentroid(clipSpectrum);
  const double heardCentroid = SpectralCentroid(heardSpectrum);
  std::printf(
      "long-term spectrum: largest band difference %.2f dB at %.0f Hz; centroid %.1f Hz, heard "
      "%.1f Hz\n",
      worstBand, double(worstAt) * SpectrumBandHertz, clipCentroid, heardCentroid);
  check(worstBand <= SpectrumToleranceDecibels, "the spectrum differs from the clip's");
  check(std::abs(heardCentroid - clipCentroid) <= PitchTolerance * clipCentroid,
        "the spectrum's centroid moved");

  std::vector<double> ratios =
      AlignedPitchRatios(clip, clipStart, recorded, heardStart, SlowStretch);
  if (ratios.size() < 50) {
    std::printf("FAIL: only %zu voiced windows to compare\n", ratios.size());
    return 1;
  }
  std::sort(ratios.begin(), ratios.end());
  const double median = ratios[ratios.size() / 2];
  const auto close = std::count_if(ratios.begin(), ratios.end(), [](double ratio) {
    return std::abs(ratio - 1) <= PitchTolerance;
  });
  std::printf(
      "fundamental, heard against the clip, over %zu voiced windows: median ratio %.4f; "
      "%.0f%% within 2%%\n",
      ratios.size(), median, 100.0 * double(close) / double(ratios.size()));
  check(std::abs(median - 1) <= PitchTolerance, "the pitch moved");
  check(double(close) >= 0.8 * double(ratios.size()), "the pitch moved in many places");
  return pass ? 0 : 1;
}

VerseLine VerseAt(int chapter, int row) {
  for (const VerseLine& verse : ContentStore().VersesOf(chapter))
    if (verse.row == row) return verse;
  std::printf("FAIL: chapter %d has no row %d\n", chapter, row);
  std::exit(2);
}

Samples VerseSamples(const Samples& clip, const VerseLine& verse) {
  return Samples(clip.begin() + verse.firstSample, clip.begin() + verse.lastSample + 1);
}

// How the verse's samples from `from` to `to` match the padded recording heard from `lag`: half a
// second at a time, and passing when most pieces match, since on a loaded machine the sound server
// now and then drops a few milliseconds, which spoils one piece, not the verse.
bool PiecesMatch(const Samples& verse, std::size_t from, std::size_t to, const Samples& padded,
                 std::size_t lag) {
  std::vector<double> pieces;
  for (std::size_t at = from; at + Rate / 2 <= to; at += Rate / 2) {
    const std::span<const std::int16_t> piece(verse.data() + at, Rate / 2);
    if (RootMeanSquare(piece) < RootMeanSquare(verse) / 10) continue;  // a pause
    pieces.push_back(Correlation(piece, {padded.data() + lag + at, Rate / 2}));
  }
  std::vector<double> sorted = pieces;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
  const auto good = std::count_if(pieces.begin(), pieces.end(),
                                  [](double c) { return c >= RequiredCorrelation; });
  std::printf("the verse's %.3f to %.3f s: half-seconds: median %.4f, %td of %zu at %.1f or more\n",
              double(from) / Rate, double(to) / Rate, median, good, pieces.size(),
              RequiredCorrelation);
  if (pieces.empty() || median < RequiredCorrelation ||
      double(good) < 0.8 * double(pieces.size())) {
    std::printf("FAIL: the recording does not match the verse\n");
    return false;
  }
  return true;
}

// Finds the verse in the padded recording at the best lag from `from` on and before `to`, and
// returns where it starts in the recording.
std::optional<std::size_t> MatchVerse(const Samples& verse, const Samples& padded,
                                      std::size_t recordedSize, std::size_t from = 0,
                                      std::size_t to = SIZE_MAX) {
  const Match match = BestMatch(verse, padded, from, to);
  if (match.correlation < 0 || match.lag < SilencePadding ||
      match.lag + verse.size() > SilencePadding + recordedSize) {
    std::printf("FAIL: the verse does not lie whole in the recording\n");
    return std::nullopt;
  }
  std::printf("verse at %.3f s: correlation %.4f whole; ",
              double(match.lag - SilencePadding) / Rate, match.correlation);
  if (!PiecesMatch(verse, 0, verse.size(), padded, match.lag)) return std::nullopt;
  return match.lag - SilencePadding;
}

// Whether the sound heard in the recording from `begin` to `end` starts and ends where the
// verse's own sound does, the verse heard from `start`, within VerseEdgeTolerance.
bool HeardAsVerse(const Samples& verse, const Samples& recorded, std::size_t start,
                  std::size_t begin, std::size_t end,
                  std::optional<std::size_t> resumedStart = {}) {
  using namespace nadrasil::testing;
  const std::vector<double> loudness = Loudness(verse);
  const double threshold = *std::max_element(loudness.begin(), loudness.end()) / 100;
  const std::vector<double> own = LoudEdges(verse, threshold);
  const std::vector<double> heard =
      LoudEdges(std::span(recorded).subspan(begin, end - begin), threshold);
  if (own.empty() || heard.empty()) {
    std::printf("FAIL: nothing loud\n");
    return false;
  }
  const double heardFirst = double(begin) + heard.front();
  const double heardLast = double(begin) + heard.back();
  const double ownFirst = double(start) + own.front();
  const double ownLast = double(resumedStart.value_or(start)) + own.back();
  std::printf("sound heard %.3f to %.3f s; the verse's own %.3f to %.3f s (%+.1f, %+.1f ms)\n",
              heardFirst / Rate, heardLast / Rate, ownFirst / Rate, ownLast / Rate,
              (heardFirst - ownFirst) * 1000 / Rate, (heardLast - ownLast) * 1000 / Rate);
  if (std::abs(heardFirst - ownFirst) > VerseEdgeTolerance ||
      std::abs(heardLast - ownLast) > VerseEdgeTolerance) {
    std::printf("FAIL: the sound heard is not the verse's span\n");
    return false;
  }
  return true;
}

// Finds the verse in the recording and checks that the sound heard is the verse's own, from its
// first sound to its last. Returns where the verse starts in the recording.
std::optional<std::size_t> FindVerseAlone(const Samples& verse, const Samples& recorded) {
  PrintSizes(verse, recorded);
  const auto start = MatchVerse(verse, Padded(recorded), recorded.size());
  if (!start || !HeardAsVerse(verse, recorded, *start, 0, recorded.size())) return std::nullopt;
  return start;
}

int CompareVerse(int chapter, int row, const char* recordingPath) {
  const Samples clip = DecodeClip(ContentStore().ClipOf(chapter)).samples;
  return FindVerseAlone(VerseSamples(clip, VerseAt(chapter, row)), ReadRaw(recordingPath)) ? 0 : 1;
}

int CompareTalqeen(int chapter, const char* recordingPath, double turnSeconds) {
  const Samples clip = DecodeClip(ContentStore().ClipOf(chapter)).samples;
  const Samples verse = VerseSamples(clip, VerseAt(chapter, 1));
  const Samples recorded = ReadRaw(recordingPath);
  const auto start = FindVerseAlone(verse, recorded);
  if (!start) return 1;
  const double verseSeconds = double(verse.size()) / Rate;
  std::printf("verse %.3f s; the learner's turn %.3f s (%+.0f ms)\n", verseSeconds, turnSeconds,
              (turnSeconds - verseSeconds) * 1000);
  bool pass = true;
  if (std::abs(turnSeconds - verseSeconds) > TurnToleranceSeconds) {
    std::printf("FAIL: the learner's turn is not as long as the verse\n");
    pass = false;
  }
  const std::size_t after = std::min(recorded.size(), *start + verse.size());
  const double loudness = RootMeanSquare({recorded.data() + after, recorded.size() - after});
  std::printf("after the verse: %.3f s recorded, loudness %.1f against the verse's %.1f\n",
              double(recorded.size() - after) / Rate, loudness, RootMeanSquare(verse));
  if (loudness > RootMeanSquare(verse) / 100) {
    std::printf("FAIL: the learner's turn is not silent\n");
    pass = false;
  }
  return pass ? 0 : 1;
}

int ComparePassage(int chapter, int firstRow, int lastRow, int times, const char* recordingPath) {
  const Samples clip = DecodeClip(ContentStore().ClipOf(chapter)).samples;
  const Samples recorded = ReadRaw(recordingPath);
  const Samples padded = Padded(recorded);
  std::printf("recording: %zu samples (%.3f s)\n", recorded.size(), double(recorded.size()) / Rate);
  struct Heard {
    Samples verse;
    std::size_t start = 0;
  };
  std::vector<Heard> hearings;
  for (int row = firstRow; row <= lastRow; ++row)
    for (int n = 0; n < times; ++n) hearings.push_back({VerseSamples(clip, VerseAt(chapter, row))});

  // The first hearing starts no later than the first sound; each next one after the silence that
  // follows the one before, looked for from half a second before it is due to a second after.
  const std::vector<double> sound = nadrasil::testing::LoudEdges(recorded, SilentLevel * 4);
  if (sound.empty()) {
    std::printf("FAIL: nothing was heard\n");
    return 1;
  }
  std::size_t from = 0, to = SilencePadding + static_cast<std::size_t>(sound.front()) + 1;
  for (std::size_t k = 0; k < hearings.size(); ++k) {
    std::printf("hearing %zu, %zu samples (%.3f s): ", k + 1, hearings[k].verse.size(),
                double(hearings[k].verse.size()) / Rate);
    const auto start = MatchVerse(hearings[k].verse, padded, recorded.size(), from, to);
    if (!start) return 1;
    hearings[k].start = *start;
    const std::size_t due = SilencePadding + *start + 2 * hearings[k].verse.size();
    from = due - Rate / 2;
    to = due + Rate;
  }

  bool pass = true;
  for (std::size_t k = 0; k < hearings.size(); ++k) {
    const Heard& heard = hearings[k];
    const std::size_t end = heard.start + heard.verse.size();
    // Each hearing's own stretch reaches halfway into the silences on either side.
    const std::size_t begin =
        k == 0 ? 0 : (hearings[k - 1].start + hearings[k - 1].verse.size() + heard.start) / 2;
    const std::size_t until =
        k + 1 == hearings.size() ? recorded.size() : (end + hearings[k + 1].start) / 2;
    std::printf("hearing %zu: ", k + 1);
    pass = HeardAsVerse(heard.verse, recorded, heard.start, begin, until) && pass;
    if (k + 1 == hearings.size()) break;
    const double silence = double(hearings[k + 1].start) - double(end);
    const double verseLength = double(heard.verse.size());
    std::printf("silence after hearing %zu: %.3f s against the verse's %.3f s (%+.1f ms)\n", k + 1,
                silence / Rate, verseLength / Rate, (silence - verseLength) * 1000 / Rate);
    if (std::abs(silence - verseLength) > double(PassageTurnTolerance)) {
      std::printf("FAIL: the silence after hearing %zu is not as long as its verse\n", k + 1);
      pass = false;
    }
  }
  return pass ? 0 : 1;
}

// The longest run of silent samples in the recording between its first and last sound: [begin,
// end).
std::pair<std::size_t, std::size_t> LongestSilence(const Samples& recorded) {
  std::size_t first = 0, last = recorded.size();
  while (first < last && std::abs(int{recorded[first]}) <= SilentLevel) ++first;
  while (last > first && std::abs(int{recorded[last - 1]}) <= SilentLevel) --last;
  std::pair<std::size_t, std::size_t> longest{first, first};
  for (std::size_t at = first; at < last;) {
    if (std::abs(int{recorded[at]}) > SilentLevel) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < last && std::abs(int{recorded[end]}) <= SilentLevel) ++end;
    if (end - at > longest.second - longest.first) longest = {at, end};
    at = end;
  }
  return longest;
}

// Where the verse's first (or last) audible half-second lies in the recording between `from` and
// `to`, taken as where the verse's first sample would be heard: its lag.
std::optional<std::ptrdiff_t> VerseLagBy(const Samples& verse, bool head, const Samples& recorded,
                                         std::size_t from, std::size_t to, const char* which) {
  constexpr std::size_t Window = Rate / 2;
  const double meanEnergy = double(Dot(verse, verse)) / double(verse.size());
  std::optional<std::size_t> at;
  for (std::size_t w = 0; w + Window <= verse.size(); w += Window / 4) {
    const std::size_t start = head ? w : verse.size() - Window - w;
    const std::span<const std::int16_t> window(verse.data() + start, Window);
    if (double(Dot(window, window)) / Window >= meanEnergy / 10) {
      at = start;
      break;
    }
  }
  if (!at || to < from + Window) return std::nullopt;
  const Match match =
      BestMatch(std::span(verse).subspan(*at, Window), recorded, from, to - Window + 1);
  std::printf("%s: the verse's %.3f to %.3f s heard at %.3f s, correlation %.4f\n", which,
              double(*at) / Rate, double(*at + Window) / Rate, double(match.lag) / Rate,
              match.correlation);
  if (match.correlation < RequiredCorrelation) return std::nullopt;
  return static_cast<std::ptrdiff_t>(match.lag) - static_cast<std::ptrdiff_t>(*at);
}

int ComparePaused(int chapter, int row, const char* recordingPath) {
  const Samples clip = DecodeClip(ContentStore().ClipOf(chapter)).samples;
  const Samples verse = VerseSamples(clip, VerseAt(chapter, row));
  const Samples recorded = ReadRaw(recordingPath);
  const auto [pauseStart, pauseEnd] = LongestSilence(recorded);
  std::printf("longest silence inside the sound: %.3f to %.3f s (%.3f s)\n",
              double(pauseStart) / Rate, double(pauseEnd) / Rate,
              double(pauseEnd - pauseStart) / Rate);
  if (pauseEnd - pauseStart < ShortestPause) {
    std::printf("FAIL: no pause of %.1f s or more inside the verse\n",
                double(ShortestPause) / Rate);
    return 1;
  }
  // Where the verse's first sample lies for what was heard before the pause, and after it.
  const auto before = VerseLagBy(verse, true, recorded, 0, pauseStart, "before the pause");
  const auto after = VerseLagBy(verse, false, recorded, pauseEnd, recorded.size(), "after it");
  if (!before || !after) {
    std::printf("FAIL: the verse was not heard both before and after the pause\n");
    return 1;
  }
  const std::ptrdiff_t lastBefore = static_cast<std::ptrdiff_t>(pauseStart) - *before;
  const std::ptrdiff_t firstAfter = static_cast<std::ptrdiff_t>(pauseEnd) - *after;
  const std::ptrdiff_t join = firstAfter - lastBefore;
  std::printf(
      "paused at the verse's %.3f s, resumed at %.3f s: %+.1f ms (missing if more, repeated if "
      "less); the verse held back %.3f s\n",
      double(lastBefore) / Rate, double(firstAfter) / Rate, double(join) * 1000 / Rate,
      double(*after - *before) / Rate);
  bool pass = true;
  if (std::abs(join) > static_cast<std::ptrdiff_t>(JoinTolerance)) {
    std::printf("FAIL: the verse did not go on from where it was paused\n");
    pass = false;
  }
  // Either side of the pause, the verse's samples at their own lag (the two may lie a fraction of
  // a sample apart, which alone spoils a correlation of a whole at one lag); around them nothing.
  if (*before < 0 || lastBefore < 0 || firstAfter < 0 || *after + firstAfter < 0) return 1;
  const Samples padded = Padded(recorded);
  pass = PiecesMatch(verse, 0, std::min(std::size_t(lastBefore), verse.size()), padded,
                     SilencePadding + std::size_t(*before)) &&
         pass;
  pass = PiecesMatch(verse, std::size_t(firstAfter), verse.size(), padded,
                     SilencePadding + std::size_t(*after)) &&
         pass;
  pass = HeardAsVerse(verse, recorded, std::size_t(*before), 0, recorded.size(),
                      std::size_t(*after)) &&
         pass;
  return pass ? 0 : 1;
}

int CompareLossy(int chapter, const char* recordingPath) {
  const Samples clip = DecodeClip(ContentStore().ClipOf(chapter)).samples;
  const Samples recording = ReadRaw(recordingPath);
  PrintSizes(clip, recording);
  const double meanEnergy = static_cast<double>(Dot(clip, clip)) / double(clip.size());
  const auto bestIn = [&](std::span<const std::int16_t> window, std::size_t from, std::size_t to) {
    Match best;
    for (std::size_t lag = from; lag + window.size() <= std::min(to, recording.size()); ++lag) {
      const double correlation = Correlation(window, {recording.data() + lag, window.size()});
      if (correlation > best.correlation) best = {lag, correlation};
    }
    return best;
  };
  std::size_t audible = 0, found = 0, lastAudible = 0, lastFound = 0;
  bool firstFound = false;
  std::optional<std::size_t> previous;  // where the last window found starts, and its clip start
  std::size_t previousStart = 0;
  for (std::size_t start = 0; start + TailWindow <= clip.size(); start += TailWindow) {
    const std::span<const std::int16_t> window(clip.data() + start, TailWindow);
    if (static_cast<double>(Dot(window, window)) / TailWindow < meanEnergy / 100) continue;
    ++audible;
    lastAudible = start;
    const std::size_t expected = previous ? *previous + (start - previousStart) : 0;
    const Match match = previous ? bestIn(window, *previous + TailWindow / 2, expected + Rate)
                                 : bestIn(window, 0, recording.size());
    if (match.correlation < RequiredCorrelation) continue;
    if (audible == 1) firstFound = true;
    ++found;
    lastFound = start;
    previous = match.lag;
    previousStart = start;
  }
  std::printf("%zu of %zu audible quarter-seconds heard in order (%.0f%%)\n", found, audible,
              audible ? 100.0 * double(found) / double(audible) : 0.0);
  bool pass = audible > 0;
  if (!firstFound) std::printf("FAIL: the start of the clip was not heard\n"), pass = false;
  if (found == 0 || lastFound != lastAudible)
    std::printf("FAIL: the end of the clip was not heard\n"), pass = false;
  if (4 * found < 3 * audible)
    std::printf("FAIL: too little of the clip was heard\n"), pass = false;
  return pass ? 0 : 1;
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
  if (argc == 4 && std::string(argv[1]) == "--span") {
    const auto verse = nadrasil::VerseAt(std::atoi(argv[2]), std::atoi(argv[3]));
    std::printf("%u %u\n", verse.firstSample, verse.lastSample);
    return 0;
  }
  if (argc == 5 && std::string(argv[1]) == "--verse")
    return nadrasil::CompareVerse(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
  if (argc == 5 && std::string(argv[1]) == "--talqeen")
    return nadrasil::CompareTalqeen(std::atoi(argv[2]), argv[3], std::atof(argv[4]));
  if (argc == 7 && std::string(argv[1]) == "--passage")
    return nadrasil::ComparePassage(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                                    std::atoi(argv[5]), argv[6]);
  if (argc == 5 && std::string(argv[1]) == "--paused")
    return nadrasil::ComparePaused(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
  if (argc == 4 && std::string(argv[1]) == "--repeated")
    return nadrasil::CompareRepeated(std::atoi(argv[2]), argv[3]);
  if (argc == 4 && std::string(argv[1]) == "--slow")
    return nadrasil::CompareSlow(std::atoi(argv[2]), argv[3], nadrasil::SlowTimingTolerance);
  if (argc == 4 && std::string(argv[1]) == "--slow-lossy")
    return nadrasil::CompareSlow(std::atoi(argv[2]), argv[3], nadrasil::LossyTimingTolerance);
  if (argc == 4 && std::string(argv[1]) == "--lossy")
    return nadrasil::CompareLossy(std::atoi(argv[2]), argv[3]);
  if (argc != 3) {
    std::fprintf(
        stderr,
        "usage: %s [--repeated | --slow | --lossy | --slow-lossy] CHAPTER RECORDING.raw "
        "| --seconds CHAPTER | --write CHAPTER OUT | --span CHAPTER ROW | --verse CHAPTER "
        "ROW RECORDING.raw | --talqeen CHAPTER RECORDING.raw TURN_SECONDS | --passage CHAPTER "
        "FIRST_ROW LAST_ROW TIMES RECORDING.raw | --paused CHAPTER ROW RECORDING.raw\n",
        argv[0]);
    return 2;
  }
  return nadrasil::Compare(std::atoi(argv[1]), argv[2]);
}
