// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning/practice_plan.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "audio/playback.h"
#include "content/clip_format.h"
#include "learning/recorded_span.h"

namespace nadrasil {
namespace {

using std::chrono::milliseconds;

// The turn's length against the verse's, by TurnLength.
constexpr double TurnFactors[] = {0.0, 1.0, 1.5, 2.0};

using Hearings = std::vector<std::vector<PracticeStep>>;

// The learner's turn at a verse, by how long its span lasts as heard at `speed`; none for
// TurnLength::None.
std::optional<TurnStep> TurnAt(const VerseLine& verse, const SampleSpan& span, TurnLength turn,
                               double speed, Hearing hearing) {
  // Indexed by the enumerator's position: None, AsTheVerse, OneAndAHalf, Twice.
  const double factor = TurnFactors[static_cast<int>(turn)];
  if (factor == 0) return std::nullopt;
  // Samples over ClipSampleRate give seconds at speed 1, and dividing by the speed stretches
  // slower playback. For example, ClipSampleRate samples at speed 0.5 last 2000 ms, and with
  // OneAndAHalf the turn is 3000 ms.
  const double heardMs = 1000.0 * double(span.Count()) / ClipSampleRate / speed;
  return TurnStep{verse.row, milliseconds(std::lround(heardMs * factor)), hearing};
}

// The verse recited as the `hearing`, and the learner's turn after it.
void AddVerse(std::vector<PracticeStep>& steps, const VerseLine& verse, const SampleSpan& span,
              const PracticeChoice& choice, Hearing hearing) {
  steps.push_back(ReciteStep{span.first, span.last, verse.row, choice.speed, hearing});
  if (const auto turn = TurnAt(verse, span, choice.turn, choice.speed, hearing))
    steps.push_back(*turn);
}

// Each hearing's steps, in order, before the gaps between them are put in.
Hearings HearingsOf(const PracticeChoice& choice, std::span<const VerseLine> passage,
                    std::size_t recordedSamples) {
  // Counts are held to 0..MostHearings, so a negative count adds no hearings.
  const int each = std::clamp(choice.timesEach, 0, MostHearings);
  const int together = std::clamp(choice.timesTogether, 0, MostHearings);
  Hearings hearings;
  // Each hearing of a verse alone is its own entry, so the gap also falls between two hearings of
  // the same verse. A verse that RecordedSpan gives no span for is skipped.
  for (const VerseLine& verse : passage)
    if (const auto span = RecordedSpan(verse, recordedSamples))
      for (int n = 1; n <= each; ++n)
        AddVerse(hearings.emplace_back(), verse, *span, choice, {n, each, false});
  // A passage hearing holds every verse in one entry. It is dropped when no verse has a span, so
  // no gap surrounds an empty hearing.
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
  // This check also ensures at least one verse exists, since firstVerse < verses, so verses - 1
  // below cannot wrap.
  if (choice.firstVerse >= verses || choice.firstVerse > choice.lastVerse ||
      !OfferedSpeed(choice.speed))
    return {};
  // For example, with 5 verses and a choice of 2..10, last is 4 and the subspan is verses 2, 3 and
  // 4.
  const std::size_t last = std::min(choice.lastVerse, verses - 1);
  const Hearings hearings =
      HearingsOf(choice, chapter.verses.subspan(choice.firstVerse, last - choice.firstVerse + 1),
                 chapter.recordedSamples);
  const milliseconds gap = std::clamp(choice.gap, milliseconds(0), LongestGap);
  PracticePlan plan;
  for (const auto& hearing : hearings) {
    // A gap goes only between hearings, never before the first, and a zero gap adds no step.
    if (gap > milliseconds(0) && !plan.steps.empty()) plan.steps.push_back(GapStep{gap});
    plan.steps.insert(plan.steps.end(), hearing.begin(), hearing.end());
  }
  return plan;
}

namespace {

PracticePlan WholeClipPlan(const Recital& recital, std::size_t recordedSamples) {
  // Guards recordedSamples - 1 against wrapping.
  if (recordedSamples == 0) return {};
  // Row 0 marks no verse. When repeating, `of` is 0 so the session counts the passes.
  return {{ReciteStep{0, recordedSamples - 1, 0, recital.speed, {1, recital.repeat ? 0 : 1}}},
          recital.repeat};
}

// The recording from the verse's first sample to its end, cut where each next verse begins.
PracticePlan FollowAlongPlan(const Recital& recital, const RecitedChapter& chapter) {
  const auto verses = chapter.verses;
  PracticePlan plan;
  if (recital.verse >= verses.size() || !OfferedSpeed(recital.speed)) return plan;
  auto& steps = plan.steps;
  // From the first verse, whatever precedes it plays first, unmarked, cut at the recording's end.
  if (recital.verse == 0 && verses.front().firstSample > 0 && chapter.recordedSamples > 0)
    steps.push_back(
        ReciteStep{0,
                   std::min<std::size_t>(verses.front().firstSample, chapter.recordedSamples) - 1,
                   0,
                   recital.speed,
                   {}});
  for (std::size_t i = recital.verse; i < verses.size(); ++i) {
    const std::size_t first = verses[i].firstSample;
    // `end` is exclusive: each verse runs up to where the next begins, which keeps the pause after
    // it under its mark. The last verse runs to the recording's end.
    const std::size_t end = i + 1 < verses.size() ? std::min<std::size_t>(verses[i + 1].firstSample,
                                                                          chapter.recordedSamples)
                                                  : chapter.recordedSamples;
    // The plan ends at the first verse that has no samples before its end.
    if (first >= end) break;
    steps.push_back(ReciteStep{first, end - 1, verses[i].row, recital.speed, {}});
  }
  // A lone row-0 recital is only the lead-in, meaning no verse was reached, so the plan is empty.
  if (steps.size() == 1 && std::get<ReciteStep>(steps.front()).row == 0) steps.clear();
  return plan;
}

}  // namespace

PracticePlan PlanRecital(const Recital& recital, const RecitedChapter& chapter) {
  const std::size_t verses = chapter.verses.size();
  switch (recital.kind) {
    case RecitalKind::WholeClip:
      return OfferedSpeed(recital.speed) ? WholeClipPlan(recital, chapter.recordedSamples)
                                         : PracticePlan{};
    case RecitalKind::OneVerse: {
      // One verse through PlanPractice's defaults gives one hearing and no turn, so the plan is a
      // single recital.
      PracticePlan plan = PlanPractice(
          {.firstVerse = recital.verse, .lastVerse = recital.verse, .speed = recital.speed},
          chapter);
      if (recital.repeat && !plan.steps.empty()) {
        // With a single step, the session leaves repeating to the sound output
        // (RepeatsByTheOutput), and `of` 0 lets it count the passes.
        std::get<ReciteStep>(plan.steps.front()).hearing.of = 0;
        plan.repeats = true;
      }
      return plan;
    }
    case RecitalKind::FollowAlong:
      return FollowAlongPlan(recital, chapter);
    case RecitalKind::Talqeen:
      // `verses` lies past the last index, and PlanPractice cuts it to the chapter's last verse.
      return PlanPractice({.firstVerse = recital.verse,
                           .lastVerse = verses,
                           .turn = TurnLength::AsTheVerse,
                           .speed = recital.speed},
                          chapter);
    case RecitalKind::TestYourself:
      return PlanTestYourself(recital.verse, TurnLength::AsTheVerse, recital.speed, chapter);
  }
  // Reached only by a value outside the enumerators, which gives an empty plan.
  return {};
}

PracticePlan PlanTestYourself(std::size_t first, TurnLength turn, double speed,
                              const RecitedChapter& chapter) {
  PracticePlan plan;
  if (!OfferedSpeed(speed)) return plan;
  // A `first` beyond the chapter runs no iteration and gives an empty plan.
  for (std::size_t i = first; i < chapter.verses.size(); ++i) {
    const VerseLine& verse = chapter.verses[i];
    const auto span = RecordedSpan(verse, chapter.recordedSamples);
    if (!span) continue;
    // The turn comes before the recital, which lets the learner's saying be checked against what
    // follows.
    if (const auto saying = TurnAt(verse, *span, turn, speed, {})) plan.steps.push_back(*saying);
    plan.steps.push_back(ReciteStep{span->first, span->last, verse.row, speed, {}});
  }
  return plan;
}

}  // namespace nadrasil
