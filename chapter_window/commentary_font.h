// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

namespace nadrasil {

// The family the commentary asks for, and the font built into the program that stands in for it,
// so that the text looks the same whatever fonts the machine has.
inline const QString CommentaryFamily = QStringLiteral("Simplified Arabic");
inline const QString EmbeddedArabicFamily = QStringLiteral("Noto Naskh Arabic");

// "Simplified Arabic", 14.25 points, weight 400, upright, for Arabic text. The first call makes
// the embedded font available and maps the family onto it. (Qt picks fonts by writing system
// rather than by character set; the embedded font covers the Arabic script.)
QFont CommentaryFont();

}  // namespace nadrasil
