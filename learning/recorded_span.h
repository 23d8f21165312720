// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>

#include "content/verse_table.h"

namespace nadrasil {

// A stretch of a recording, first and last samples inclusive.
struct SampleSpan {
  std::size_t first = 0;
  std::size_t last = 0;

  std::size_t Count() const { return last - first + 1; }
  bool operator==(const SampleSpan&) const = default;
};

// What the decoded recitation holds of a verse: its span cut at the clip's end, or nothing when
// the verse lies wholly beyond it (a recording decoded shorter than its table says).
inline std::optional<SampleSpan> RecordedSpan(const VerseLine& verse, std::size_t recordedSamples) {
  if (verse.firstSample >= recordedSamples || verse.lastSample < verse.firstSample)
    return std::nullopt;
  return SampleSpan{verse.firstSample,
                    std::min<std::size_t>(verse.lastSample, recordedSamples - 1)};
}

}  // namespace nadrasil
