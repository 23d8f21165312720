// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning/practice_plan.h"

#include <algorithm>
#include <cmath>

#include "audio/playback.h"
#include "content/clip_format.h"
#include "learning/recorded_span.h"

namespace nadrasil {
namespace {

using std::chrono::milliseconds;

// The turn's length against the verse's, by TurnLength.
constexpr double TurnFactors[] = {0.0, 1.0, 1.5, 2.0};

using Hearings = std::vector<std::vector<PracticeStep>>;

// The verse recited as the `hearing`, and the learner's turn after it.
void AddVerse(std::vector<PracticeStep>& steps, const VerseLine& verse, const SampleSpan& span,
              const PracticeChoice& choice, Hearing hearing) {
  steps.push_back(ReciteStep{span.first, span.last, verse.row, choice.speed, hearing});
  const double factor = TurnFactors[static_cast<int>(choice.turn)];
  if (factor == 0) return;
  const double heardMs = 1000.0 * double(span.Count()) / ClipSampleRate / choice.speed;
  steps.push_back(TurnStep{verse.row, milliseconds(std::lround(heardMs * factor)), hearing});
}

// Each hearing's steps, in order, before the gaps between them are put in.
Hearings HearingsOf(const PracticeChoice& choice, std::span<const VerseLine> passage,
                    std::size_t recordedSamples) {
  const int each = std::clamp(choice.timesEach, 0, MostHearings);
  const int together = std::clamp(choice.timesTogether, 0, MostHearings);
  Hearings hearings;
  for (const VerseLine& verse : passage)
    if (const auto span = RecordedSpan(verse, recordedSamples))
      for (int n = 1; n <= each; ++n)
        AddVerse(hearings.emplace_back(), verse, *span, choice, {n, each, false});
  for (int n = 1; n <= together; ++n) {
    std::vector<PracticeStep> steps;
    for (const VerseLine& verse : passage)
      if (const auto span = RecordedSpan(verse, recordedSamples))
        AddVerse(steps, verse, *span, choice, {n, together, true});
    if (!steps.empty()) hearings.push_back(std::move(steps));
  }
  return hearings;
}

bool OfferedSpeed(double speed) {
  return std::find(std::begin(PracticeSpeeds), std::end(PracticeSpeeds), speed) !=
         std::end(PracticeSpeeds);
}

}  // namespace

PracticePlan PlanPractice(const PracticeChoice& choice, const RecitedChapter& chapter) {
  const std::size_t verses = chapter.verses.size();
  if (choice.firstVerse >= verses || choice.firstVerse > choice.lastVerse ||
      !OfferedSpeed(choice.speed))
    return {};
  const std::size_t last = std::min(choice.lastVerse, verses - 1);
  const Hearings hearings =
      HearingsOf(choice, chapter.verses.subspan(choice.firstVerse, last - choice.firstVerse + 1),
                 chapter.recordedSamples);
  const milliseconds gap = std::clamp(choice.gap, milliseconds(0), LongestGap);
  PracticePlan plan;
  for (const auto& hearing : hearings) {
    if (gap > milliseconds(0) && !plan.steps.empty()) plan.steps.push_back(GapStep{gap});
    plan.steps.insert(plan.steps.end(), hearing.begin(), hearing.end());
  }
  return plan;
}

PracticePlan OneVersePlan(std::size_t verse, double speed, const RecitedChapter& chapter) {
  return PlanPractice({.firstVerse = verse, .lastVerse = verse, .speed = speed}, chapter);
}

PracticePlan RepeatedVersePlan(std::size_t verse, double speed, const RecitedChapter& chapter) {
  PracticePlan plan = OneVersePlan(verse, speed, chapter);
  if (plan.steps.empty()) return plan;
  std::get<ReciteStep>(plan.steps.front()).hearing.of = 0;
  plan.steps.push_back(GapStep{milliseconds(RepeatPauseMs)});
  plan.repeats = true;
  return plan;
}

PracticePlan FollowAlongPlan(std::size_t from, double speed, const RecitedChapter& chapter) {
  return PlanPractice({.firstVerse = from, .lastVerse = chapter.verses.size(), .speed = speed},
                      chapter);
}

PracticePlan TalqeenPlan(std::size_t from, double speed, const RecitedChapter& chapter) {
  return PlanPractice({.firstVerse = from,
                       .lastVerse = chapter.verses.size(),
                       .turn = TurnLength::AsTheVerse,
                       .speed = speed},
                      chapter);
}

}  // namespace nadrasil
