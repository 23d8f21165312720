// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning/verse_plan.h"

#include <algorithm>

#include "learning/recorded_span.h"

namespace nadrasil {
namespace {

// The recitation itself is played, so the spans stay in its own samples. Verses past its end are
// dropped, and a verse running over the end is cut there.
VersePlan FollowAlong(const std::shared_ptr<const PcmClip>& recitation,
                      std::span<const VerseLine> verses) {
  VersePlan plan{recitation, {}};
  for (const VerseLine& verse : verses)
    if (const auto span = RecordedSpan(verse, recitation->samples.size()))
      plan.spans.push_back({span->first, span->last, {verse.row}});
  return plan;
}

// The verses one after another, each followed, for talqeen, by a silence as long as itself.
VersePlan Cut(const PcmClip& recitation, std::span<const VerseLine> verses, bool learnersTurns) {
  // The new clip takes the recitation's rate and channel count, and only the verses' samples are
  // copied into it.
  auto clip = std::make_shared<PcmClip>();
  clip->sampleRate = recitation.sampleRate;
  clip->channels = recitation.channels;
  VersePlan plan;
  for (const VerseLine& verse : verses) {
    const auto span = RecordedSpan(verse, recitation.samples.size());
    if (!span) continue;
    const std::size_t count = span->Count();
    const auto from = recitation.samples.begin() + static_cast<std::ptrdiff_t>(span->first);
    const std::size_t start = clip->samples.size();
    clip->samples.insert(clip->samples.end(), from, from + static_cast<std::ptrdiff_t>(count));
    // Start is the clip's length before the copy. From an empty clip, a 1000-sample verse marks
    // 0..999 as Recited.
    plan.spans.push_back({start, start + count - 1, {verse.row, VersePhase::Recited}});
    if (!learnersTurns) continue;
    clip->samples.insert(clip->samples.end(), count, std::int16_t{0});
    // Continuing that example, the silence marks 1000..1999 as the learner's turn, and the next
    // verse begins at 2000.
    plan.spans.push_back(
        {start + count, start + 2 * count - 1, {verse.row, VersePhase::LearnersTurn}});
  }
  plan.clip = std::move(clip);
  return plan;
}

}  // namespace

VersePlan PlanOf(const Recital& recital, const std::shared_ptr<const PcmClip>& recitation,
                 std::span<const VerseLine> verses) {
  // Clamping keeps subspan in range. A verse index past the end gives an empty span, so the plan
  // is an empty clip with no marks.
  const std::size_t from = std::min(recital.verse, verses.size());
  switch (recital.kind) {
    case RecitalKind::WholeClip:
      break;
    case RecitalKind::FollowAlong:
      return FollowAlong(recitation, verses);
    case RecitalKind::OneVerse:
      // This takes one verse, or none when from lies past the last verse line.
      return Cut(*recitation, verses.subspan(from, from < verses.size() ? 1 : 0), false);
    case RecitalKind::Talqeen:
      return Cut(*recitation, verses.subspan(from), true);
  }
  // A whole-clip play hands over the recitation unchanged, with no spans.
  return {recitation, {}};
}

std::optional<VerseMark> MarkAt(std::span<const MarkedSpan> spans,
                                std::optional<std::size_t> position) {
  if (!position) return std::nullopt;
  // This finds the first span starting after the position, so the span before it is the last one
  // starting at or before it. It relies on the spans being ordered and not overlapping.
  const auto after = std::upper_bound(
      spans.begin(), spans.end(), *position,
      [](std::size_t sample, const MarkedSpan& span) { return sample < span.first; });
  if (after == spans.begin()) return std::nullopt;
  const MarkedSpan& span = *std::prev(after);
  // With spans 100..500 and 700..900, position 600 lands after the first span and gets no mark.
  // Position 50 gets none at the line above.
  if (*position > span.last) return std::nullopt;
  return span.mark;
}

}  // namespace nadrasil
