// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>

#include "content/hotspot_table.h"

namespace nadrasil {

enum class ArrowKey { Left, Right, Up, Down };

// Where an arrow key moves the focus from hotspot `from` (an index into Hotspots()): to the
// nearest hotspot that way that lies beside it, as the buttons are painted. Up and Down move
// within a column, Left and Right between the columns; the Arabic order runs right to left, so
// Left goes on in reading order. Nothing where no hotspot lies that way.
std::optional<std::size_t> NeighbourOf(std::size_t from, ArrowKey key);

}  // namespace nadrasil
