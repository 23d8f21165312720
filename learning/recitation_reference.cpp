// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning/recitation_reference.h"

#include <algorithm>

#include "learning/voice_activity.h"

namespace nadrasil {
namespace {

// The pause between the half-lines is looked for in the middle of the verse, away from
// the short gaps between its first and last words.
constexpr double MiddleFrom = 0.2, MiddleTo = 0.8;

// The first frame after the longest run of unvoiced frames in the verse's middle.
int SecondHalf(const std::vector<bool>& voiced) {
  const int count = int(voiced.size());
  int best = count / 2, bestRun = 0, run = 0;
  for (int i = int(count * MiddleFrom); i < int(count * MiddleTo); ++i) {
    run = voiced[std::size_t(i)] ? 0 : run + 1;
    if (run > bestRun) bestRun = run, best = i + 1;
  }
  return best;
}

}  // namespace

RecitationReference MakeReference(std::span<const std::int16_t> clip,
                                  const std::vector<VerseLine>& lines) {
  const std::vector<PowerSpectrum> spectra = PowerSpectraOf(clip);
  std::vector<bool> voiced;
  VoiceActivity activity;
  for (const PowerSpectrum& spectrum : spectra) voiced.push_back(activity.Hear(spectrum));
  // A voice is marked a few frames after it begins; the reciter's recording is whole, so the
  // frames before the mark are given back to it.
  for (std::size_t i = 0; i + VoiceActivity::OnsetFrames < voiced.size(); ++i)
    if (!voiced[i] && voiced[i + VoiceActivity::OnsetFrames])
      for (int k = 1; k < VoiceActivity::OnsetFrames; ++k) voiced[i + std::size_t(k)] = true;

  const MelCepstra mel;
  RecitationReference reference;
  std::vector<Cepstrum> all;
  for (const VerseLine& line : lines) {
    ReferenceVerse& verse = reference.verses.emplace_back();
    const std::size_t first = line.firstSample / FrameHop;
    const std::size_t last = std::min<std::size_t>(line.lastSample / FrameHop, spectra.size());
    std::vector<bool> spanVoiced;
    for (std::size_t i = first; i < last; ++i) {
      spanVoiced.push_back(voiced[i]);
      if (!voiced[i]) continue;
      verse.spectra.push_back(spectra[i]);
      verse.frames.push_back(mel.Of(spectra[i]));
      verse.samples.push_back(std::uint32_t(i * FrameHop + FrameLength / 2));
    }
    const int pause = SecondHalf(spanVoiced);
    verse.secondHalf = int(std::count(spanVoiced.begin(), spanVoiced.begin() + pause, true));
    all.insert(all.end(), verse.frames.begin(), verse.frames.end());
  }
  RunningNormaliser normaliser;
  normaliser.Seed(all);
  for (ReferenceVerse& verse : reference.verses)
    for (Cepstrum& frame : verse.frames) frame = normaliser.Normalised(frame);
  return reference;
}

}  // namespace nadrasil
