// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/hotspot_neighbours.h"

#include <cstdlib>
#include <tuple>

namespace nadrasil {
namespace {

struct Span {
  int low, high;  // half-open
};

// The rectangle's half-open extent along the axis of travel, or across it when horizontal is
// false.
Span Along(const TwipsRect& rect, bool horizontal) {
  return horizontal ? Span{rect.left, rect.left + rect.width}
                    : Span{rect.top, rect.top + rect.height};
}

}  // namespace

std::optional<std::size_t> NeighbourOf(std::size_t from, ArrowKey key) {
  const HotspotTable& hotspots = Hotspots();
  if (from >= hotspots.size()) return std::nullopt;
  const bool horizontal = key == ArrowKey::Left || key == ArrowKey::Right;
  const bool backward = key == ArrowKey::Left || key == ArrowKey::Up;
  const Span here = Along(hotspots[from].rect, horizontal);
  const Span hereAcross = Along(hotspots[from].rect, !horizontal);

  std::optional<std::size_t> best;
  std::tuple<int, int> bestDistance;
  for (std::size_t i = 0; i < hotspots.size(); ++i) {
    const Span there = Along(hotspots[i].rect, horizontal);
    const Span across = Along(hotspots[i].rect, !horizontal);
    // Beside it: wholly that way, and overlapping it across the direction of travel.
    const int gap = backward ? here.low - there.high : there.low - here.high;
    // A zero gap, with the edges touching, still counts; only an overlap along the way rules a
    // hotspot out.
    if (i == from || gap < 0) continue;
    // Spans that merely touch across the way do not overlap, so a diagonal neighbour is skipped.
    if (across.high <= hereAcross.low || hereAcross.high <= across.low) continue;
    // Comparing sums of both ends, twice each centre, avoids halving.
    const int offCentre = std::abs((across.low + across.high) - (hereAcross.low + hereAcross.high));
    const std::tuple distance{gap, offCentre};
    // The gap decides first and the offset second: gaps 100 and 100 with offsets 0 and 40 pick the
    // first; on a full tie the earlier index stays.
    if (!best || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace nadrasil
