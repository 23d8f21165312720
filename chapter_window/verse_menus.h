// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <span>
#include <vector>

#include "content/verse_table.h"
#include "learning/hidden_verses.h"
#include "learning/practice_plan.h"

class QMenu;
class QWidget;

namespace nadrasil {

// Every pop-up menu of the chapter window, laid out right to left as its Arabic entries read.
QMenu* NewPopupMenu(QWidget* parent);

using RecitalHandler = std::function<void(const Recital&)>;

// The entries that act on one verse (the `verse`th of the chapter's lines), in order: play it,
// repeat it, talqeen from it, then the same three slowly, then on from it to the chapter's end
// and testing oneself from it.
void AddVerseVerbs(QMenu& menu, std::size_t verse, const RecitalHandler& recite);
// One submenu of AddVerseVerbs for each verse, titled with its name; they are returned in the
// verses' order.
std::vector<QMenu*> AddVerseSubmenus(QMenu& menu, std::span<const VerseLine> verses,
                                     const RecitalHandler& recite);

// What a screen reader says of a verse: its two half-lines, or its number where its text is
// not known.
QString VerseName(const VerseLine& verse);
// What may be said of a verse that is partly or wholly hidden: its name when it is shown, its
// first half-line when only that is, its number when none of it is.
QString ShownVerseName(const VerseLine& verse, VerseShown shown);
// A verse by its number alone, the picture's row: "البيت ٢".
QString VerseNumberName(int row);
// A hearing's count in a passage: "٢ من ٣"; empty for a single hearing or one repeated until
// stopped.
QString HearingCountText(const Hearing& hearing);

}  // namespace nadrasil
