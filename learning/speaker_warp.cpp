// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning/speaker_warp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace nadrasil {

// Fills one row of costs per learner frame. cost[j] is the least summed distance of a path that
// starts at the pair of first frames and has matched learner frames 0..i, ending on verse frame j.
double StartAlignmentCost(std::span<const Cepstrum> learner, std::span<const Cepstrum> verse) {
  constexpr float Far = std::numeric_limits<float>::infinity();
  if (learner.empty() || verse.empty()) return Far;
  // Every cell but the first starts unreachable, so each path is pinned to the verse's first
  // frame. next is wholly overwritten on each row.
  std::vector<float> cost(verse.size(), Far), next(verse.size());
  cost[0] = FrameDistance(learner[0], verse[0]);
  for (std::size_t i = 1; i < learner.size(); ++i) {
    for (std::size_t j = 0; j < verse.size(); ++j) {
      // The three candidates are the verse holding still or advancing one or two frames while the
      // learner advances one.
      float best = cost[j];
      if (j >= 1) best = std::min(best, cost[j - 1]);
      if (j >= 2) best = std::min(best, cost[j - 2]);
      // Cells that no path reaches stay infinite without their distance being computed.
      next[j] = best == Far ? Far : best + FrameDistance(learner[i], verse[j]);
    }
    cost.swap(next);
  }
  // The path may end on any verse frame, so the least cost of the last row is taken. It is divided
  // by the learner's frame count to give a mean. One learner frame gives just its distance to
  // verse[0].
  return *std::min_element(cost.begin(), cost.end()) / double(learner.size());
}

double ChooseWarp(std::span<const PowerSpectrum> learner,
                  const std::vector<std::span<const Cepstrum>>& verses) {
  double bestWarp = 1, bestCost = std::numeric_limits<double>::infinity();
  // This tries 16 warps: 0.70, 0.75, … 1.45. The 1e-9 keeps 1.45 in reach although the repeated
  // additions drift.
  for (double warp = MelCepstra::LeastWarp; warp <= MelCepstra::MostWarp + 1e-9; warp += 0.05) {
    const MelCepstra mel(warp);
    std::vector<Cepstrum> cepstra;
    for (const PowerSpectrum& spectrum : learner) cepstra.push_back(mel.Of(spectrum));
    NormaliseCepstra(cepstra);
    for (const std::span<const Cepstrum> verse : verses) {
      // The verse advances at most two frames a learner frame: what lies further is out of reach.
      const std::span<const Cepstrum> reach =
          verse.first(std::min(verse.size(), 2 * cepstra.size()));
      const double cost = StartAlignmentCost(cepstra, reach);
      // Strict < keeps the earliest warp on ties. If no cost is finite (no learner frames or no
      // verses), the result stays 1.
      if (cost < bestCost) bestCost = cost, bestWarp = warp;
    }
  }
  return bestWarp;
}

}  // namespace nadrasil
