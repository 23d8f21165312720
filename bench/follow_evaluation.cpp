// SPDX-License-Identifier: GPL-3.0-or-later
// The recitation follower against synthetic learners: every learner voice on a set of chapters,
// clean and with noise at 20 and 10 dB, reciting in order and with each slip. Prints, per
// condition, how often the verse was identified (and for each voice), the position error, the
// slips found in time (and how many of them only as likely), the false alarms and apart from them
// the soft hints per five minutes of in-order recitation, and the CPU time per second heard.
//   follow_evaluation [CHAPTER...]
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "content/asset_id.h"
#include "content/recitation_clip.h"
#include "content/verse_table.h"
#include "learning/recitation_reference.h"
#include "tests/support/follow_scoring.h"
#include "tests/support/test_files.h"

namespace {

using namespace nadrasil;
using namespace nadrasil::testing;

const char* SlipName(Slip slip) {
  switch (slip) {
    case Slip::None:
      return "in order";
    case Slip::SkipVerse:
      return "skipped verse";
    case Slip::ForeignVerse:
      return "foreign verse";
    case Slip::Stall:
      return "4 s stall";
    case Slip::HalfLineTwice:
      return "half-line twice";
    case Slip::Silence:
      return "silence";
    case Slip::NoiseAlone:
      return "noise alone";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> chapters;
  for (int i = 1; i < argc; ++i) chapters.push_back(std::atoi(argv[i]));
  if (chapters.empty()) chapters = {0, 2, 3, 6, 13, 18};
  const std::vector<VerseLine> table = ParseVerseTable([] {
    const std::vector<std::uint8_t> bytes = ShippedAsset("verses.tsv");
    return std::string(bytes.begin(), bytes.end());
  }());
  const bool verbose = std::getenv("NADRASIL_FOLLOW_VERBOSE") != nullptr;
  for (double snr : {Clean, 20.0, 10.0}) {
    std::printf("== %s\n",
                std::isfinite(snr) ? (std::to_string(int(snr)) + " dB").c_str() : "clean");
    int checked = 0, identified = 0;
    std::vector<double> errors;
    std::map<Slip, std::pair<int, int>> slips;  // found, tried
    std::map<Slip, int> softSlips;              // found, but told only as likely
    int falseAlarms = 0, softHints = 0;
    double cleanSeconds = 0, heard = 0, cpu = 0;
    // Per voice: frames checked and identified, and the position errors, to tell whose voice the
    // misses come from.
    std::map<std::string, std::pair<int, int>> voiceFrames;
    std::map<std::string, std::vector<double>> voiceErrors;
    unsigned seed = 1;
    for (int chapter : chapters) {
      std::vector<VerseLine> lines;
      for (const VerseLine& line : table)
        if (line.chapter == chapter) lines.push_back(line);
      const PcmClip clip = DecodeClip(ShippedAsset(AssetId{AssetKind::RecitationClip, chapter}));
      const RecitationReference reference = MakeReference(clip.samples, lines);
      for (const LearnerVoice& voice : LearnerVoices()) {
        for (Slip slip : {Slip::None, Slip::SkipVerse, Slip::ForeignVerse, Slip::Stall,
                          Slip::HalfLineTwice, Slip::Silence, Slip::NoiseAlone}) {
          if (slip == Slip::SkipVerse && lines.size() < 2) continue;
          if ((slip == Slip::Silence || slip == Slip::NoiseAlone) && chapter != chapters[0])
            continue;
          const LearnerRecording learner = MakeLearner(chapter, voice, slip, snr, seed++);
          // CPU time, not the clock's: the machine may be busy with other work.
          const std::clock_t began = std::clock();
          const FollowScore score = ScoreFollowing(reference, learner);
          cpu += double(std::clock() - began) / CLOCKS_PER_SEC;
          heard += score.seconds;
          checked += score.framesChecked, identified += score.framesIdentified;
          voiceFrames[voice.variant].first += score.framesChecked;
          voiceFrames[voice.variant].second += score.framesIdentified;
          voiceErrors[voice.variant].insert(voiceErrors[voice.variant].end(),
                                            score.positionErrors.begin(),
                                            score.positionErrors.end());
          errors.insert(errors.end(), score.positionErrors.begin(), score.positionErrors.end());
          slips[slip].first += score.slipFound, ++slips[slip].second;
          softSlips[slip] += score.slipSoft;
          if (slip == Slip::None)
            falseAlarms += score.falseAlarms, softHints += score.softHints,
                cleanSeconds += score.seconds;
          if (verbose || (slip != Slip::None && !score.slipFound) ||
              (slip == Slip::None && score.falseAlarms > 0)) {
            std::printf("  chapter %d %s/%d/%d %s: %s, %d false alarms, slip from %.2f s:", chapter,
                        voice.variant.c_str(), voice.speed, voice.pitch, SlipName(slip),
                        score.slipFound ? "found" : "MISSED", score.falseAlarms,
                        learner.slipFrom / 8000.0);
            for (const FollowEvent& event : score.events)
              std::printf(" %.2f %s%s %d;", event.seconds,
                          std::string(EventName(event.kind)).c_str(), event.soft ? "?" : "",
                          event.verse + 1);
            std::printf("\n");
          }
        }
      }
    }
    std::printf(
        "verse identified %.1f%% of %d frames; position error median %.0f ms, p95 %.0f ms\n",
        100.0 * identified / std::max(checked, 1), checked, 1000 * Percentile(errors, 0.5),
        1000 * Percentile(errors, 0.95));
    for (const auto& [variant, frames] : voiceFrames)
      std::printf("  %s: identified %.1f%%, p95 %.0f ms\n", variant.c_str(),
                  100.0 * frames.second / std::max(frames.first, 1),
                  1000 * Percentile(voiceErrors[variant], 0.95));
    for (const auto& [slip, counts] : slips)
      std::printf("%s: %d of %d as required (%d of them soft)\n", SlipName(slip), counts.first,
                  counts.second, softSlips[slip]);
    std::printf("false alarms: %d in %.0f s of in-order recitation (%.2f per 5 min)\n", falseAlarms,
                cleanSeconds, falseAlarms * 300 / std::max(cleanSeconds, 1.0));
    std::printf("soft hints: %d in the same (%.2f per 5 min)\n", softHints,
                softHints * 300 / std::max(cleanSeconds, 1.0));
    std::printf("CPU: %.2f ms per second heard\n", 1000 * cpu / heard);
  }
}
