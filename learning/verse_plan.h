// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "audio/playback.h"
#include "content/recitation_clip.h"
#include "content/verse_table.h"
#include "learning/verse_mark.h"

namespace nadrasil {

// A stretch of the clip to be played, first and last samples inclusive, and the mark it shows.
struct MarkedSpan {
  std::size_t first = 0;
  std::size_t last = 0;
  VerseMark mark;

  bool operator==(const MarkedSpan&) const = default;
};

// The ways of hearing the recitation. A whole-clip play shows no marks.
enum class RecitalKind { WholeClip, FollowAlong, OneVerse, Talqeen };

// What the user asked to hear: `verse` indexes the chapter's verse lines (one verse, talqeen's
// first); `how` gives the speed and whether it repeats.
struct Recital {
  RecitalKind kind = RecitalKind::WholeClip;
  std::size_t verse = 0;
  Playback how;
};

// The clip to hand the output and, in that clip's own samples, which row each part of it marks.
struct VersePlan {
  std::shared_ptr<const PcmClip> clip;
  std::vector<MarkedSpan> spans;  // in order, not overlapping; empty for a whole-clip play
};

// Builds what a recital plays from the chapter's decoded recitation and its verse lines. One
// verse is its span cut out of the recitation; talqeen is each verse from the chosen one on,
// each followed by a silence as long as itself, the learner's turn. Spans beyond the decoded
// clip are cut at its end.
VersePlan PlanOf(const Recital& recital, const std::shared_ptr<const PcmClip>& recitation,
                 std::span<const VerseLine> verses);

// The mark of the played clip's sample `position`; none between verses or when nothing is heard.
std::optional<VerseMark> MarkAt(std::span<const MarkedSpan> spans,
                                std::optional<std::size_t> position);

}  // namespace nadrasil
