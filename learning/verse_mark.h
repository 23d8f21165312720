// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace nadrasil {

// What a verse row of the picture is doing: being recited, or waiting for the learner to say it.
enum class VersePhase { Recited, LearnersTurn };

struct VerseMark {
  int row = 0;
  VersePhase phase = VersePhase::Recited;

  bool operator==(const VerseMark&) const = default;
};

}  // namespace nadrasil
