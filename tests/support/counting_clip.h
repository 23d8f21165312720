// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "content/recitation_clip.h"

namespace nadrasil::testing {

// A recitation whose every sample tells where it stands: sample i holds i + 1, so what an output
// was given shows at a glance which stretch of the clip it is.
inline std::shared_ptr<const PcmClip> CountingRecitation(std::size_t count) {
  auto clip = std::make_shared<PcmClip>();
  clip->samples.resize(count);
  std::iota(clip->samples.begin(), clip->samples.end(), std::int16_t{1});
  return clip;
}

// The samples first to last of a counting recitation, both included.
inline std::vector<std::int16_t> CountingRange(std::int16_t first, std::int16_t last) {
  std::vector<std::int16_t> samples(std::size_t(last - first + 1));
  std::iota(samples.begin(), samples.end(), first);
  return samples;
}

}  // namespace nadrasil::testing
